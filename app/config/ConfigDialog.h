#pragma once
// The input configuration dialog of one slot (source, device, effects pages). Until it is built
// it is an empty dialog that remembers the slot it was opened on.
//
// Thread: the user-interface thread.

#include <QDialog>

class ConfigDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConfigDialog(QWidget* parent = nullptr);
    ~ConfigDialog() override;

    // Opens the dialog on the slot (layout type, index) and page.
    void setLayoutType(int layout, int index, int page);
    int layoutType() const;
    int layoutIndex() const;
    // Turns the play button on or off without its signals; the dialog's pages come with the
    // input configuration.
    void setPlayStatus(bool playing) { m_playing = playing; }
    bool playStatus() const { return m_playing; }

private:
    int m_layout = -1;
    int m_index = -1;
    int m_page = 0;
    bool m_playing = false;
};
