// The capacitive height controller: card 2 of the library, or reached through
// card 1 with texts that begin "^PRT_". It has no model yet: absent after a
// reset (mcc_open(2) fails), and when a machine description switches it on
// ("card2=1") it records what it is sent and answers "OK". Its model takes
// this place: the card hands it every text, advances it with the clock and
// resets it with the rest.
#pragma once

#include <string>

namespace motcard {

class HeightCard {
public:
    void reset() { m_present = false; }
    bool present() const { return m_present; }
    void setPresent(bool present) { m_present = present; }
    // one exchange; understood = false for a text it does not know
    std::string exchange(const std::string &text, bool *understood)
    {
        *understood = true;
        (void)text;
        return "OK";
    }
    // card time passes
    void step(double ms) { (void)ms; }

private:
    bool m_present = false;
};

} // namespace motcard
