#pragma once
// The page of CLIP and STILL slots in the input configuration dialog: their sources come from
// the media browsers, so it holds only the effect list.
//
// Thread: the user-interface thread.

#include <QWidget>

class EffectWidget;
class QVBoxLayout;
class TabWidget;

struct Ui_MediaConfig {
    QVBoxLayout* verticalLayout = nullptr;
    TabWidget* tabWidget = nullptr;
    QWidget* tab_2 = nullptr;
    EffectWidget* effectWidget = nullptr;
    void setupUi(QWidget* page);
    void retranslateUi(QWidget* page);
};

class MediaConfig : public QWidget {
    Q_OBJECT
public:
    explicit MediaConfig(QWidget* parent = nullptr);
    ~MediaConfig() override;

    void setLayoutType(int layoutType, int layoutIndex);
    Ui_MediaConfig* form() const { return ui; }

private:
    Ui_MediaConfig* ui;
};
