#pragma once

// The save step of AnalyzeLink: once an item's content is there, it is written to the
// save folder when the record's content came and the output filters let it through.
// Text is written as the page's own bytes, or as UTF-8 for a Unicode page; the record is
// then marked saved and waits for its links to be converted. A file that is never
// converted (not analysable) is marked converted at once. A record whose file could not
// be written (refused name, write failure) is not marked. The content of a page held for
// its conversion is taken from the item (moved, not copied): the step comes last.

namespace velmora {

class TkxSavedCopy;
struct TkxAnalyzeLinkItem;

void SaveAnalyzedContent(TkxSavedCopy& copy, TkxAnalyzeLinkItem& item);

}  // namespace velmora
