#pragma once
// The project document as the output setup dialogs see it: read it whole, replace it, and
// write one top-level key. A write returns false when the document refused it (an open sample
// project takes no changes to most keys). Implemented by the project manager.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class OutputInterface {
public:
    virtual QJsonObject jsonObject() = 0;
    virtual void setJsonObject(const QJsonObject& document) = 0;
    virtual bool write(const QString& key, const QJsonObject& value) = 0;
    virtual bool write(const QString& key, const QJsonArray& value) = 0;

protected:
    ~OutputInterface() = default;
};
