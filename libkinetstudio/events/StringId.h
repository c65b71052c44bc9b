#pragma once
// The id of a named event: the SuperFastHash of the name's bytes. Names are never kept, so two
// names with one hash are one event.

#include <QtGlobal>
#include <string>

namespace HASH {
// Paul Hsieh's SuperFastHash; 0 for a null pointer or a length of 0 or less.
quint32 SuperFastHash(const char* data, int len);
} // namespace HASH

namespace KStudio {

class StringId {
public:
    StringId() = default;
    StringId(const char* name);
    StringId(const std::string& name);

    quint32 value() const { return m_value; }

    bool operator==(const StringId& other) const { return m_value == other.m_value; }
    bool operator!=(const StringId& other) const { return m_value != other.m_value; }
    bool operator==(const char* name) const { return *this == StringId(name); }
    bool operator==(const std::string& name) const { return *this == StringId(name); }
    bool operator<(const StringId& other) const { return m_value < other.m_value; }

private:
    quint32 m_value = 0;
};

} // namespace KStudio
