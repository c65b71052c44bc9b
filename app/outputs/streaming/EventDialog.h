#pragma once
// Edits one live event of a streaming-service account: title, start and end time (shown in
// local time, kept in UTC as "yyyy-MM-ddTHH:mm:ss.zzzZ"), description, tags, stream type,
// privacy and category, with the rows the provider asks for. The caller reads `channelDesc`
// after run() returned 1; the dialog sends nothing itself.
//
// A time that moves past midnight (the next full hour of a new event, the end two hours after
// the start) moves its date on to the next day; the end is never dated before the start.
//
// Thread: the user-interface thread.

#include "app/outputs/providers/Provider.h"
#include "app/outputs/streaming/Ui_EventDialog.h"

#include <QDateTime>
#include <QDialog>

#include <functional>

class EventDialog : public QDialog, public Ui::EventDialog {
    Q_OBJECT
public:
    explicit EventDialog(QWidget* parent);
    ~EventDialog() override;

    void initializeUi();
    // Prepares the form for the provider and the event (null: a new one) and runs it modally.
    int run(Provider* provider, const ChannelDesc* desc, bool editing);
    // What run() does before it runs the dialog.
    void prepare(Provider* provider, const ChannelDesc* desc, bool editing);
    void enableUi(Provider* provider, bool editing);
    void accept() override;

    // Test seam: the local time the dialog takes as now.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    ChannelDesc channelDesc;

private slots:
    void titleChange();
    void endTimeChange(bool value);
    void streamTypeChange();

private:
    QString composeUtc(const QDate& date, const QString& time) const;

    std::function<QDateTime()> m_clock;
};
