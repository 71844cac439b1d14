#include "commands/program_keys.h"

#include "platform/key_codes.h"

namespace zantp::commands {
namespace {

using namespace platform::key;

constexpr platform::KeyCode kProgramKeys[] = {
    kEsc,       kEnter,     kTab,       kShiftTab,  kBackspace,
    kUp,        kDown,      kLeft,      kRight,     kHome,
    kEnd,       kPgUp,      kPgDn,      kIns,       kDel,
    kCtrlLeft,  kCtrlRight, kCtrlHome,  kCtrlEnd,   kCtrlPgUp,
    kCtrlPgDn,  Fn(1),      Fn(2),      Fn(8),      Fn(9),
    Fn(10),     0x2E00,     0x1E00,     0x3000,     0x2000,   // Alt-C, A, B, D
    0x1200,     0x2100,     0x1700,     0x2500,     0x3100,   // Alt-E, F, I, K, N
    0x1800,     0x1900,     0x1400,     0x1500,     0x310E,   // Alt-O, P, T, Y, Ctrl-N
    0x1910,     0x1F13,     0x1414,     0x342E,     kAltX,    // Ctrl-P, S, T, '.'
};

}  // namespace

std::span<const platform::KeyCode> ProgramKeys() { return kProgramKeys; }

}  // namespace zantp::commands
