#pragma once

// The journal of state-word changes the drawing views keep their walk
// tables by. A change of the drawn bits of an entity's state word
// (KEntity::DrawnStateBits: layer, selection, cut done, closed, order
// pending, cut enabled) made through setState or setStateWord, and the end
// of an entity, are noted here:
// on the thread that took the journal (the program's main thread, where the
// drawings are edited) the entity's address is noted in order, up to a
// bound; on any other thread only the fact that some entity changed.
//
// A reader keeps a cursor and asks for the entities noted since; the answer
// is "unknown" after a change on another thread, after the bound was passed
// and for a cursor never used. The addresses are only compared, never
// followed: a noted entity may have been destroyed since.
//
// Reads come from a view's paint, which runs on the main thread or on the
// render thread while the main thread waits for it.

#include <QtGlobal>

#include <vector>

class KEntity;

namespace KEntityStateJournal {

// At most this many changes are held; a reader more than half of it
// behind may be told "unknown".
constexpr std::size_t capacity = 4096;

// Makes the calling thread the journal's; the first call from the program's
// main thread wins, calls from other threads are ignored.
void takeOnMainThread();

class Cursor;

// The entities noted since the cursor (in changed, possibly repeated),
// true when they are all that changed; false when that is unknown. Moves
// the cursor to now either way.
bool changesSince(Cursor &cursor, std::vector<const KEntity *> &changed);

// A reader's place in the journal; only changesSince moves it.
class Cursor
{
    friend bool changesSince(Cursor &cursor, std::vector<const KEntity *> &changed);
    bool started = false;
    quint64 noted = 0;
    quint64 foreign = 0;
};

} // namespace KEntityStateJournal
