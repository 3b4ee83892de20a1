// The system-requirements check that runs before anything else: it passes unless configured to fail
// (the control side, or ZELK_SYSREQ_FAIL=1 in the environment).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat::sysreq {

// Checks the machine with the program's start arguments. 0 when the requirements are met, 1 when not.
int check(void* instance, void* previous_instance, const char* command_line, int show_command);

// Called when the program finds a requirement missing (named by the caller, e.g. u"(DirectX 11)").
// 0: the program may go on. Otherwise a message box has told the user and the program should end.
int show_msg(const char16_t* requirement);

class SysreqControl {
public:
    // Back to the environment's setting, nothing recorded.
    void reset();
    void set_failing(bool failing);
    bool failing() const;
    int check_calls() const;
    std::vector<std::u16string> requirements_shown() const;
};
SysreqControl& control();

}  // namespace plat::sysreq
