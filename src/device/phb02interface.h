/*
 * Defines the handwheel's keys once, as a macro list, and derives a class of empty virtual
 * handlers from it. VX_HANDWHEEL_KEYS applies the macro it is given to one name and code after
 * another, so a class body or a table built from it follows the same list. PHB02Interface expands
 * it to get three handlers per key, and a subclass overrides those it cares about. The codes run
 * from 1 to 31 without a repeat, which leaves entry 0 of a 32-entry table indexed by code without
 * a key.
 */
#pragma once

// The handwheel's keys: name, code reported by the receiver. The interface
// groups them by function; the codes follow the drawing of the handwheel.
#define VX_HANDWHEEL_KEYS(X)                                                                                           \
    X(back, 1)                                                                                                         \
    X(front, 2)                                                                                                        \
    X(runTrack, 3)                                                                                                     \
    X(laser, 4)                                                                                                        \
    X(fast, 5)                                                                                                         \
    X(breakPointLocate, 6)                                                                                             \
    X(laserRed, 7)                                                                                                     \
    X(laserGate, 8)                                                                                                    \
    X(follow, 9)                                                                                                       \
    X(air, 10)                                                                                                         \
    X(cut, 11)                                                                                                         \
    X(pause, 12)                                                                                                       \
    X(stop, 13)                                                                                                        \
    X(rotateUp, 14)                                                                                                    \
    X(rotateDown, 20)                                                                                                  \
    X(chcUp, 16)                                                                                                       \
    X(chcDown, 22)                                                                                                     \
    X(returnZero, 18)                                                                                                  \
    X(up, 15)                                                                                                          \
    X(down, 21)                                                                                                        \
    X(left, 17)                                                                                                        \
    X(right, 19)                                                                                                       \
    X(findEdge, 23)                                                                                                    \
    X(runBorder, 24)                                                                                                   \
    X(step, 25)                                                                                                        \
    X(k1, 26)                                                                                                          \
    X(k2, 27)                                                                                                          \
    X(k3, 28)                                                                                                          \
    X(k4, 29)                                                                                                          \
    X(k5, 30)                                                                                                          \
    X(fn, 31)

// Receiver of the wireless handwheel's key events: for every key a press
// (_down), a release (_up) and a still-held report at a later read (_hold).
// Every operation does nothing unless overridden.
class PHB02Interface
{
public:
    // Virtual, so that deleting a subclass through a PHB02Interface pointer runs the subclass's
    // destructor too.
    virtual ~PHB02Interface() = default;

// The name is pasted in front of each suffix: X(up, 15) yields up_down(), up_up() and up_hold(),
// and X(down, 21) yields down_down(), down_up() and down_hold(). The code is not used here.
// Renaming a key in the list renames its three virtuals, and a subclass function that still has
// the old name and lacks the override keyword would then compile as an unrelated function that
// receives no events.
#define VX_KEY_OPS(name, code)                                                                                         \
    virtual void name##_down() {}                                                                                      \
    virtual void name##_up() {}                                                                                        \
    virtual void name##_hold() {}
    // Adding a line to the key list adds its handlers here with no other edit, and existing
    // subclasses still compile because the new bodies are empty. The helper macro is dropped right
    // afterwards, while the list itself stays defined for whoever includes this header.
    VX_HANDWHEEL_KEYS(VX_KEY_OPS)
#undef VX_KEY_OPS
};
