#pragma once

#include <string>

// Splits a control's parameter id at its first '.' into the section before
// it and the key after it ("stage2.strength": "stage2" and "strength"; a
// second dot stays in the key). False, with the outputs unspecified, for an
// empty id, an id without a '.', or one whose '.' is its first or last
// character.
bool SplitParameterId(const std::string& parameterId, std::string& section, std::string& key);
