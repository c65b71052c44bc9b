#pragma once
// The provider form's rows: provider, server, custom server, page, channel, stream URL, stream
// key and sharing URL, each a container with a label and its fields. Translated texts in
// context "BaseWidget".

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

class ComboBox;

class Ui_BaseWidget {
public:
    QGridLayout* gridLayout;
    QWidget* providerContainer;
    QHBoxLayout* horizontalLayout;
    QLabel* label_provider;
    ComboBox* providerSelect;
    QPushButton* authorize;
    QPushButton* signUp;
    QWidget* serverContainer;
    QHBoxLayout* horizontalLayout_2;
    QLabel* label_server1;
    ComboBox* serverSelect;
    QToolButton* serverBandwidth;
    QWidget* customContainer;
    QHBoxLayout* horizontalLayout_8;
    QLabel* label_server2;
    ComboBox* customSelect;
    QHBoxLayout* horizontalLayout_7;
    QToolButton* customAdd;
    QToolButton* customRemove;
    QToolButton* customEdit;
    QWidget* pageContainer;
    QHBoxLayout* horizontalLayout_10;
    QLabel* label_page;
    ComboBox* pageSelect;
    QToolButton* pageReload;
    QWidget* channelContainer;
    QHBoxLayout* horizontalLayout_6;
    QLabel* label_channel;
    ComboBox* channelSelect;
    QHBoxLayout* horizontalLayout_5;
    QToolButton* channelAdd;
    QToolButton* channelRemove;
    QToolButton* channelEdit;
    QWidget* streamUrlContainer;
    QHBoxLayout* horizontalLayout_3;
    QLabel* label_streamurl;
    QLineEdit* streamUrl;
    QToolButton* showUrlKey; // the stream URL shows its key in clear only while this is on
    QWidget* streamKeyContainer;
    QHBoxLayout* horizontalLayout_9;
    QLabel* label_streamkey;
    QLineEdit* streamKey;
    QToolButton* showKey;
    QWidget* sharingContainer;
    QHBoxLayout* horizontalLayout_4;
    QLabel* label_sharingurl;
    QLineEdit* sharingUrlInput;
    QToolButton* sharingUrlOpen;

    void setupUi(QWidget* widget);
    void retranslateUi(QWidget* widget);
};

namespace Ui {
class BaseWidget : public Ui_BaseWidget {};
} // namespace Ui
