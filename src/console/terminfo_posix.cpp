// What the terminal named by TERM can do, from its terminfo entry. Kept apart: <term.h> defines
// macros named after every capability.
#include <curses.h>
#include <term.h>

#include <cstring>

#include "console/posix_terminal.h"

namespace zuq::console {

namespace {

bool Has(const char* capability) {
    const char* s = tigetstr(capability);
    return s != nullptr && s != reinterpret_cast<const char*>(-1) && *s != '\0';
}

}  // namespace

// Each ability the calculator uses asks for the capabilities its sequences stand for. A terminal
// without an entry is taken to speak the common ANSI sequences, as nearly every one does; a dumb
// one (or no TERM at all) is sent none.
unsigned ReadTerminalAbilities(const char* term) {
    if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return 0;
    TERMINAL* before = cur_term;   // the line editor's, if it has read its own
    int error = 0;
    if (setupterm(term, -1, &error) != OK) {
        set_curterm(before);
        return kAllAbilities;
    }
    unsigned abilities = 0;
    if (Has("setaf") && Has("setab") && Has("sgr0")) abilities |= kAbilityColour;
    if (Has("civis") && Has("cnorm")) abilities |= kAbilityVisibility;
    if (Has("Ss")) abilities |= kAbilityShape;
    if (Has("cup")) abilities |= kAbilityMove;
    if (Has("clear")) abilities |= kAbilityClear;
    if (Has("u7")) abilities |= kAbilityReport;
    if (Has("cuu") && Has("cuf") && Has("ed")) abilities |= kAbilityEdit;
    del_curterm(set_curterm(before));
    return abilities;
}

}  // namespace zuq::console
