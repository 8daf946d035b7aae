#pragma once

// Makes the program's own controls known to assistive technologies (roles, names, states,
// actions): called once at start, before any window shows; further calls do nothing.
void installControlsAccessibility();
