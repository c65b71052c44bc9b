#pragma once
// A streaming service whose ingest target is fixed: one stream URL, or a list of ingest servers
// to choose from. The operator types the stream key; the stored one is taken at construction.
//
// Thread: the user-interface thread.

#include "app/outputs/providers/Provider.h"

class SimpleProvider : public Provider {
    Q_OBJECT
public:
    SimpleProvider(ViewInterface* view, ViewFlags flags, const QString& name, const QString& homeUrl,
                   const QString& streamUrl, const QList<Server>& servers);
    ~SimpleProvider() override;
};
