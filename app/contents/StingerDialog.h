#pragma once
// The stinger setup dialog: a clip chosen from disk ("stinger_lastMediaPath" remembers it) is
// shown in the stinger preview and moved through with the three-handle slider.
//
// Thread: the user-interface thread.

#include <QDialog>

class QDialogButtonBox;
class QToolButton;
class StingerSlider;
class StingerView;

class StingerDialog : public QDialog {
    Q_OBJECT
public:
    explicit StingerDialog(QWidget* parent = nullptr);
    ~StingerDialog() override;

    StingerView* graphicsView;
    StingerSlider* markerSlider;
    QToolButton* importMediaButton;
    QDialogButtonBox* buttonBox;

private slots:
    void importMedia();
};
