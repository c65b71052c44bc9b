/*
 * Lays a package out as header, data, names and tree, and walks that structure back into a flat
 * list of items. Packing works out each size and offset first and then streams the sources through
 * a temporary file. Reading, checking and registering all go through readIndex, so none of them
 * goes on with a file whose tree could not be walked to its end. The class keeps no state of its
 * own: each call opens the package anew.
 */
#include "libkinetstudio/io/RccManager.h"

#include "libkinetstudio/io/XmlText.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QResource>
#include <QSaveFile>
#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <cstdio>

namespace KStudio {

namespace {

constexpr quint16 FlagCompressed = 0x01;
constexpr quint16 FlagDirectory = 0x02;
constexpr qint64 HeaderSize = 20; // "qres", version, tree, data and names offsets
// A node is a name offset (4) and flags (2), then either child count and first child (4 + 4) or
// country, language and data offset (2 + 2 + 4): 14 bytes both ways.
constexpr int NodeSize1 = 14; // format 1; format 2 and 3 add an 8-byte modification time
constexpr qint64 ChunkSize = 1 << 20;
const QString Folder = QStringLiteral("project");

// Qt's hash of resource names, by which a folder's children are sorted for its binary search.
quint32 resourceHash(const QString& name)
{
    // The hash keeps 28 bits: whatever reaches the top four is folded into lower bits and cleared.
    // For "ab", 97 becomes 97 * 16 + 98 = 1650. The same value must be stored in the names section
    // and used for sorting, or lookups miss.
    quint32 h = 0;
    for (const QChar c : name) {
        h = (h << 4) + c.unicode();
        h ^= (h & 0xf0000000) >> 23;
        h &= 0x0fffffff;
    }
    return h;
}

// Applied when writing and when reading, so a package written here passes the name check of
// readIndex. A slash in a name would look like a further folder once the paths are joined, and the
// length limit keeps the count within the 16 bits it is stored in.
bool plainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.size() > 1024)
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

// The format is big-endian on every host, hence the conversion here and in put32.
void put16(QByteArray& out, quint16 v)
{
    char b[2];
    qToBigEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray& out, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

bool RccManager::createProject(const QString& target, const QStringList& files)
{
    QList<Entry> entries;
    QSet<QString> names;
    for (const QString& file : files) {
        const QString name = QFileInfo(file).fileName();
        // createPackage refuses a repeated name, so of a/x.png and b/x.png only the first becomes
        // an entry.
        if (names.contains(name))
            continue;
        names.insert(name);
        entries.append(Entry{name, QByteArray(), file});
    }
    QString error;
    if (createPackage(target, entries, &error))
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return false;
}

bool RccManager::createPackage(const QString& target, const QList<Entry>& entries, QString* error)
{
    if (target.isEmpty()) {
        setError(error, QStringLiteral("No package file given"));
        return false;
    }
    // Sizes first: every offset of the index is known before a byte is written.
    QSet<QString> names;
    QList<qint64> sizes;
    qint64 dataSize = 0;
    for (const Entry& e : entries) {
        if (!plainFileName(e.name) || names.contains(e.name)) {
            setError(error, QStringLiteral("\"%1\" cannot be a file of the package").arg(e.name));
            return false;
        }
        names.insert(e.name);
        qint64 size = e.bytes.size();
        // A source path takes precedence over bytes given in memory. Opening it here finds an
        // unreadable file before the target is touched.
        if (!e.sourcePath.isEmpty()) {
            QFile source(e.sourcePath);
            if (!source.open(QIODevice::ReadOnly)) {
                setError(error, QStringLiteral("Cannot read %1: %2").arg(e.sourcePath, source.errorString()));
                return false;
            }
            size = source.size();
        }
        sizes.append(size);
        // Each file's bytes follow a 4-byte length. Sizes 10 and 5 make 14 + 9 = 23 bytes of data,
        // with the files at offsets 0 and 14.
        dataSize += 4 + size;
    }

    // Names: the folder, then each file; offsets into the names section.
    QByteArray namesSection;
    QHash<QString, quint32> nameOffsets;
    // A record is the length (2), the hash (4) and two bytes for each UTF-16 unit. "project" takes
    // 2 + 4 + 14 = 20 bytes, so the next name starts at 20. A file that is itself called "project"
    // shares the folder's record.
    auto addName = [&](const QString& name) {
        if (nameOffsets.contains(name))
            return;
        nameOffsets.insert(name, quint32(namesSection.size()));
        put16(namesSection, quint16(name.size()));
        put32(namesSection, resourceHash(name));
        for (const QChar c : name)
            put16(namesSection, c.unicode());
    };
    addName(Folder);
    for (const Entry& e : entries)
        addName(e.name);

    // Tree: the root, the folder, then the files sorted by name hash.
    QList<int> order;
    for (int i = 0; i < entries.size(); ++i)
        order.append(i);
    // Only the tree is sorted. The data stays in the order of the entries, which is why order
    // holds entry indexes and the data offsets are looked up by them.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return resourceHash(entries[a].name) < resourceHash(entries[b].name); });
    QList<quint32> dataOffsets;
    qint64 running = 0;
    for (qint64 size : sizes) {
        // The cast could wrap for a huge package, but the 4 GB check below refuses that one before
        // anything is written.
        dataOffsets.append(quint32(running));
        running += 4 + size;
    }
    QByteArray tree;
    // Node 0, the root: no name of its own, one child, which is node 1.
    put32(tree, 0);
    put16(tree, FlagDirectory);
    put32(tree, 1);
    put32(tree, 1);
    // Node 1, the folder: its children are the files, in one run from node 2. With no entries the
    // count is 0.
    put32(tree, nameOffsets.value(Folder));
    put16(tree, FlagDirectory);
    put32(tree, quint32(entries.size()));
    put32(tree, 2);
    for (int i : order) {
        put32(tree, nameOffsets.value(entries[i].name));
        put16(tree, 0);
        // Any country and the C language make the entry neutral, so it is found under whatever
        // locale the program runs.
        put16(tree, quint16(QLocale::AnyCountry));
        put16(tree, quint16(QLocale::C));
        put32(tree, dataOffsets[i]);
    }

    // Sections follow each other without gaps. With the 23 bytes of data above, the names start at
    // 20 + 23 = 43.
    const qint64 dataOffset = HeaderSize;
    const qint64 namesOffset = dataOffset + dataSize;
    const qint64 treeOffset = namesOffset + namesSection.size();
    if (treeOffset + tree.size() > qint64(0xffffffffLL)) {
        setError(error, QStringLiteral("The package would be larger than 4 GB"));
        return false;
    }
    QByteArray header("qres", 4);
    put32(header, 1);
    put32(header, quint32(treeOffset));
    put32(header, quint32(dataOffset));
    put32(header, quint32(namesOffset));

    // Until commit an existing target keeps its old bytes. This also allows a source to be read
    // out of the very package that is being replaced.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("Unable to open %1 for writing: %2").arg(target, out.errorString()));
        return false;
    }
    auto writeFailed = [&]() {
        // The text is taken before cancelWriting can change the error.
        setError(error, QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
        out.cancelWriting();
        return false;
    };
    if (out.write(header) != header.size())
        return writeFailed();
    QByteArray chunk;
    for (int i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        QByteArray length;
        put32(length, quint32(sizes[i]));
        if (out.write(length) != 4)
            return writeFailed();
        if (e.sourcePath.isEmpty()) {
            if (out.write(e.bytes) != e.bytes.size())
                return writeFailed();
            continue;
        }
        QFile source(e.sourcePath);
        if (!source.open(QIODevice::ReadOnly)) {
            setError(error, QStringLiteral("Cannot read %1: %2").arg(e.sourcePath, source.errorString()));
            out.cancelWriting();
            return false;
        }
        // The size measured in the first pass is already part of the offsets, so exactly that many
        // bytes are copied. A source that has grown since is packed up to its old size; one that
        // has shrunk ends the call with an error.
        qint64 left = sizes[i];
        while (left > 0) {
            chunk.resize(int(std::min(left, ChunkSize)));
            const qint64 got = source.read(chunk.data(), chunk.size());
            if (got <= 0) {
                setError(error, QStringLiteral("%1 changed while it was packed").arg(e.sourcePath));
                out.cancelWriting();
                return false;
            }
            if (out.write(chunk.constData(), got) != got)
                return writeFailed();
            left -= got;
        }
    }
    if (out.write(namesSection) != namesSection.size() || out.write(tree) != tree.size())
        return writeFailed();
    // Errors of buffered writes may show only here, so success is not known before commit returns.
    if (!out.commit()) {
        setError(error, QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
        return false;
    }
    return true;
}

// Repeated names are not dropped here, unlike in createProject.
QByteArray RccManager::resourceList(const QStringList& files)
{
    QByteArray out("<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource>\n");
    for (const QString& file : files) {
        out += "<file alias=\"" + XmlText::escape(QFileInfo(file).fileName()).toUtf8() + "\">";
        out += XmlText::escape(file).toUtf8() + "</file>\n";
    }
    out += "</qresource>\n</RCC>\n";
    return out;
}

// Walks the tree from the root with a stack of its own instead of recursion. The list is emptied
// at the start and on failure, so a caller never sees part of an index.
bool RccManager::readIndex(const QString& path, QList<Item>& items, QString* error)
{
    items.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        return false;
    }
    const qint64 fileSize = file.size();
    auto fail = [&](const QString& why) {
        setError(error, QStringLiteral("%1 is not a sound project package: %2").arg(path, why));
        items.clear();
        return false;
    };
    auto readAt = [&](qint64 at, qint64 count, QByteArray& bytes) {
        // Comparing count with what is left after at avoids adding two numbers read from the file.
        if (at < 0 || count < 0 || at > fileSize || count > fileSize - at || !file.seek(at))
            return false;
        bytes = file.read(count);
        return bytes.size() == count;
    };
    QByteArray header;
    if (!readAt(0, HeaderSize, header) || !header.startsWith("qres"))
        return fail(QStringLiteral("no resource header"));
    auto num32 = [](const QByteArray& b, int at) { return qFromBigEndian<quint32>(b.constData() + at); };
    auto num16 = [](const QByteArray& b, int at) { return qFromBigEndian<quint16>(b.constData() + at); };
    const quint32 version = num32(header, 4);
    if (version < 1 || version > 3)
        return fail(QStringLiteral("format version %1").arg(version));
    const qint64 treeOffset = num32(header, 8), dataOffset = num32(header, 12), namesOffset = num32(header, 16);
    // The data section may start right at the end, since it can be empty; the tree and the names
    // need at least some bytes.
    if (treeOffset >= fileSize || dataOffset > fileSize || namesOffset >= fileSize)
        return fail(QStringLiteral("a section lies past the end"));
    // The modification time comes last in a node, so the field positions used below hold for all
    // three formats.
    const int nodeSize = version >= 2 ? NodeSize1 + 8 : NodeSize1;

    auto nameAt = [&](quint32 offset, QString& name) {
        QByteArray head;
        if (!readAt(namesOffset + offset, 6, head))
            return false;
        const quint16 length = num16(head, 0);
        QByteArray chars;
        if (!readAt(namesOffset + offset + 6, qint64(length) * 2, chars))
            return false;
        name.resize(length);
        for (int i = 0; i < length; ++i)
            name[i] = QChar(num16(chars, i * 2));
        return true;
    };

    struct Pending {
        quint32 node;
        QString prefix;
        int depth;
    };
    // Nodes are taken from the end, so the files of a folder are listed in the reverse of their
    // tree order.
    QList<Pending> pending{{0, QString(), 0}};
    QSet<quint32> seen;
    while (!pending.isEmpty()) {
        const Pending p = pending.takeLast();
        // A node reached twice is refused whether it closes a circle or merely has two parents.
        // This keeps the walk finite.
        if (seen.contains(p.node))
            return fail(QStringLiteral("its folders form a loop"));
        seen.insert(p.node);
        if (seen.size() > MaxEntries)
            return fail(QStringLiteral("more than %1 entries").arg(MaxEntries));
        QByteArray node;
        if (!readAt(treeOffset + qint64(p.node) * nodeSize, nodeSize, node))
            return fail(QStringLiteral("a folder entry lies past the end"));
        const quint16 flags = num16(node, 4);
        QString name;
        // The root's name is not read, so its path is empty and the paths below it begin without a
        // slash: "project", then "project/project.scene".
        if (p.node != 0) {
            if (!nameAt(num32(node, 0), name))
                return fail(QStringLiteral("a name lies past the end"));
            if (!plainFileName(name))
                return fail(QStringLiteral("the entry name \"%1\" is not a plain file name").arg(name));
        }
        const QString path = p.prefix.isEmpty() ? name : p.prefix + QLatin1Char('/') + name;
        if (flags & FlagDirectory) {
            if (flags != FlagDirectory)
                return fail(QStringLiteral("unknown folder flags"));
            // The root has depth 0, so the deepest folder accepted has depth MaxDepth - 1.
            if (p.depth >= MaxDepth)
                return fail(QStringLiteral("folders nested too deep"));
            const quint32 count = num32(node, 6), first = num32(node, 10);
            // All children must fit, as whole nodes, between the start of the tree and the end of
            // the file. The check comes before the loop so that a false count cannot fill the
            // stack.
            if (count > quint32(MaxEntries) || qint64(first) + count > (fileSize - treeOffset) / nodeSize)
                return fail(QStringLiteral("a folder lists entries past the end"));
            for (quint32 i = 0; i < count; ++i)
                pending.append(Pending{first + i, path, p.depth + 1});
            continue;
        }
        if (p.node == 0)
            return fail(QStringLiteral("the root is not a folder"));
        // readEntry hands out the stored bytes as they are, so a compressed entry cannot be
        // served.
        if (flags & FlagCompressed)
            return fail(QStringLiteral("\"%1\" is compressed").arg(path));
        if (flags != 0)
            return fail(QStringLiteral("unknown entry flags"));
        const qint64 at = dataOffset + num32(node, 10);
        QByteArray length;
        if (!readAt(at, 4, length))
            return fail(QStringLiteral("\"%1\" lies past the end").arg(path));
        const qint64 size = num32(length, 0);
        // The right side cannot be negative, because the length field has just been read in full.
        if (size > fileSize - at - 4)
            return fail(QStringLiteral("\"%1\" is larger than the file").arg(path));
        // The offset skips the length field: with data at 20 and an entry at 14, the length lies
        // at 34 and the bytes at 38.
        items.append(Item{path, at + 4, size});
    }
    return true;
}

bool RccManager::isPackage(const QString& path)
{
    QList<Item> items;
    return readIndex(path, items);
}

bool RccManager::readEntry(const QString& path, const QString& entry, QByteArray& bytes, QString* error)
{
    bytes.clear();
    QList<Item> items;
    if (!readIndex(path, items, error))
        return false;
    for (const Item& item : items) {
        // The whole path below the root must match, case included.
        if (item.path != entry)
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(item.offset)) {
            setError(error, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
            return false;
        }
        bytes = file.read(item.size);
        // The file was opened anew after its index was read, so it may have become shorter in
        // between.
        if (bytes.size() != item.size) {
            setError(error, QStringLiteral("%1 was cut short").arg(path));
            return false;
        }
        return true;
    }
    setError(error, QStringLiteral("%1 holds no \"%2\"").arg(path, entry));
    return false;
}

bool RccManager::registerResource(const QString& path)
{
    if (path.isEmpty())
        return false;
    {
        // Anything else, a bare scene file say, is simply not a package.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.read(4) != "qres")
            return false;
    }
    QList<Item> items;
    QString error;
    if (!readIndex(path, items, &error)) {
        // Only a file that begins with the package mark gets this far, so other files are turned
        // down without a warning.
        qWarning().noquote() << error;
        return false;
    }
    return QResource::registerResource(path);
}

bool RccManager::unregisterResource(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QResource::unregisterResource(path);
}

} // namespace KStudio
