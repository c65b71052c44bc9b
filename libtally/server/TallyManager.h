#pragma once
// Hands every tally state to its tally outputs (the TCP tally server). Reached through
// m_instance, set by the constructor and cleared by the destructor; the program's dispatcher
// sends tally states only while one exists.
//
// Thread: the user-interface thread.

#include <QList>
#include <QString>

class ITallyProtocol;

class TallyManager {
public:
    // Starts the tally server; one that cannot start is left out, and states then go nowhere.
    TallyManager();
    virtual ~TallyManager();
    TallyManager(const TallyManager&) = delete;
    TallyManager& operator=(const TallyManager&) = delete;

    void tallyCommand(const QString& tally);
    void tallyCommand(int a, int b);

    int outputCount() const { return m_protocols.size(); }

    static TallyManager* m_instance;

private:
    QList<ITallyProtocol*> m_protocols;
};
