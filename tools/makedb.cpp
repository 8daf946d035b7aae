// makedb: builds the draws database.
//   makedb [--if-missing] --schema S --seed D [--storico T] OUT
// With --if-missing an OUT that holds data is left untouched (a build never overwrites the user's
// data); an empty one is made as a missing one is.
// The database always carries the shipped reduced systems.
#include "DbBuilder.h"
#include "components/EmptyFile.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    DbBuildInputs inputs;
    inputs.withSystems = true;
    bool ifMissing = false;
    const char* out = nullptr;
    for (int i = 1; i < argc; ++i) {
        auto next = [&](std::string& v) {
            if (i + 1 >= argc)
                return false;
            v = argv[++i];
            return true;
        };
        if (!std::strcmp(argv[i], "--if-missing"))
            ifMissing = true;
        else if (!std::strcmp(argv[i], "--schema")) {
            if (!next(inputs.schemaPath)) return 2;
        } else if (!std::strcmp(argv[i], "--seed")) {
            if (!next(inputs.seedPath)) return 2;
        } else if (!std::strcmp(argv[i], "--storico")) {
            if (!next(inputs.storicoPath)) return 2;
        } else
            out = argv[i];
    }
    if (!out || inputs.schemaPath.empty()) {
        std::fprintf(stderr, "usage: makedb [--if-missing] --schema S --seed D [--storico T] OUT\n");
        return 2;
    }
    if (ifMissing && emptyfile::holdsData(out))
        return 0;
    const std::string err = buildDatabase(out, inputs);
    if (!err.empty()) {
        std::fprintf(stderr, "makedb: %s\n", err.c_str());
        return 1;
    }
    std::printf("makedb: %s made with %ld draws\n", out, lastBuildRowCount());
    return 0;
}
