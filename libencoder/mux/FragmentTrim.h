#pragma once
// Mends a fragmented mov/mp4 recording whose writing stopped part way (a full disk): the file is
// cut back to the end of its last whole fragment, so it never ends inside a fragment's header,
// which players refuse (the whole file would not open). Runs on the caller's thread once the
// file is closed; walks the top-level boxes only, a few bytes per fragment.

#include <QString>

namespace FragmentTrim {

// The length of path's leading run of whole boxes that ends with a whole moov or with a whole
// media box of a fragment; -1 when the file holds no such part.
long long wholeLength(const QString& path);
// True when that leading run holds a whole media box: some picture of the file plays. A file
// cut off inside or right after its first fragment's header holds none.
bool holdsPictures(const QString& path);
// Cuts path to wholeLength(). True when the file now ends with a whole fragment (or with the
// index before any fragment), also when nothing had to go.
bool toWholeFragments(const QString& path);

} // namespace FragmentTrim
