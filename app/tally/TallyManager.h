#pragma once
// The tally server's entry point: passes the tally string (one character per camera slot) to
// every registered tally protocol. The program itself never creates one, so m_instance stays
// null unless a tally server is built in.
//
// Thread: the user-interface thread.

#include <QString>

class TallyManager {
public:
    TallyManager();
    ~TallyManager();
    TallyManager(const TallyManager&) = delete;
    TallyManager& operator=(const TallyManager&) = delete;

    // Hands the string to every registered tally protocol (none yet).
    void tallyCommand(const QString& tally);

    static TallyManager* m_instance;
};
