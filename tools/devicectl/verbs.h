// devicectl's verbs: each file of this folder registers its own, so that the
// tool grows by adding files.
#pragma once

#include <string>
#include <vector>

namespace devicectl {

// args[0] is the verb itself. Returns the process exit status.
using VerbFunction = int (*)(const std::vector<std::string>& args);

struct Verb {
    const char* name;
    const char* usage;  // one line per form, without the tool's name
    VerbFunction run;
    // Every verb but init works on an existing device only: one that made
    // the missing folder would hide a mistyped VOXTREL_DEVICE.
    bool needs_device = true;
};

std::vector<Verb>& verbs();

struct VerbRegistration {
    explicit VerbRegistration(Verb verb) { verbs().push_back(verb); }
};

// Prints "devicectl: " and the message to stderr; returns 1 for the caller.
int fail(const std::string& message);

}  // namespace devicectl
