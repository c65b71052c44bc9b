#pragma once
// Interface of list items that carry media (the studio's media items implement it); the
// program's ListWidget finds items by their identifier through it. No state of its own.

#include <QSize>
#include <QString>

class MediaPreset;

class IListItem {
public:
    virtual QString id() const = 0;
    virtual void setId(const QString& id) = 0;
    virtual const MediaPreset& mediaPreset() const = 0;
    virtual void setMediaPreset(const MediaPreset& preset) = 0;
    virtual QSize mediaSize() const = 0;
    virtual void setMediaSize(const QSize& size) = 0;

protected:
    ~IListItem() = default;
};
