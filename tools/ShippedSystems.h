#pragma once
#include <string>
#include <vector>

struct sqlite3;

// The reduced systems (coverings) that ship with the database: for v numbers, tickets of k
// numbers such that every t numbers of the v lie together on at least one ticket.
struct ShippedSystem {
    int numbers = 0;   // v
    int perTicket = 0; // k
    int guarantee = 0; // t
    // Each ticket as ascending 1-based positions into the system's numbers.
    std::vector<std::vector<int>> tickets;
};

// One covering for v = 6..20, k = 2..5 and t = 2 (ambo) or 3 (terno) below k, as few tickets
// as a greedy search with restarts and a pruning pass finds. Same result on every run.
std::vector<ShippedSystem> shippedSystems();
// A covering of t-subsets of v points by k-subsets (v <= 24, t < k <= v).
ShippedSystem coverOf(int v, int k, int t);

// Writes the systems into tSistemi and tSistemaDetail as kind 'S' (ids from 1); empty on
// success, else the reason.
std::string insertShippedSystems(sqlite3* db);
