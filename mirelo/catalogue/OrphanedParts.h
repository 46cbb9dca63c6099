// The debug lines for parts cut off from their container subtype: parts that carry a
// container subtype's parameters (coll_guid and coll_name, as every component does) but
// whose parent is no loaded part. A container subtype rebuilt with a new identity
// leaves its components so, and their calls drop out of its collection macro without a
// word; the lines say which parts those are.
#pragma once

// Looks at the parts with a file. Walks the whole library, so it runs only while debug output is shown. Quiet on every
// failure: a part that cannot be read is left out.
void NoteOrphanedParts();
