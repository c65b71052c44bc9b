#include "app/outputs/streaming/Ui_BaseWidget.h"

#include "libwidgets/widgets/lists/ComboBox.h"

#include <QCoreApplication>
#include <QIcon>
#include <QMetaObject>

namespace {

QWidget* row(QWidget* parent, QGridLayout* grid, int index, const char* name, QHBoxLayout*& layout,
             const char* layoutName, QLabel*& label, const char* labelName)
{
    auto* container = new QWidget(parent);
    container->setObjectName(QLatin1String(name));
    layout = new QHBoxLayout(container);
    layout->setObjectName(QLatin1String(layoutName));
    layout->setContentsMargins(0, 0, 0, 0);
    label = new QLabel(container);
    label->setObjectName(QLatin1String(labelName));
    label->setMinimumSize(90, 0);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(label);
    grid->addWidget(container, index, 0);
    return container;
}

QToolButton* tool(QWidget* parent, const char* name, const char* icon, bool smallIcon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(26, 26);
    if (icon) {
        button->setIcon(QIcon(QLatin1String(icon)));
        if (smallIcon)
            button->setIconSize(QSize(14, 14));
    }
    return button;
}

ComboBox* combo(QWidget* parent, const char* name, QSizePolicy::Policy horizontal)
{
    auto* box = new ComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setSizePolicy(horizontal, QSizePolicy::Fixed);
    return box;
}

} // namespace

void Ui_BaseWidget::setupUi(QWidget* widget)
{
    if (widget->objectName().isEmpty())
        widget->setObjectName(QStringLiteral("BaseWidget"));
    widget->resize(436, 274);
    gridLayout = new QGridLayout(widget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    // Created in the keyboard focus order.
    serverContainer = row(widget, gridLayout, 1, "serverContainer", horizontalLayout_2, "horizontalLayout_2",
                          label_server1, "label_server1");
    serverSelect = combo(serverContainer, "serverSelect", QSizePolicy::Expanding);
    horizontalLayout_2->addWidget(serverSelect);
    serverBandwidth = tool(serverContainer, "serverBandwidth", ":/resources/appicons/refresh.png", false);
    horizontalLayout_2->addWidget(serverBandwidth);

    channelContainer = row(widget, gridLayout, 4, "channelContainer", horizontalLayout_6, "horizontalLayout_6",
                           label_channel, "label_channel");
    channelSelect = combo(channelContainer, "channelSelect", QSizePolicy::MinimumExpanding);
    horizontalLayout_6->addWidget(channelSelect);
    horizontalLayout_5 = new QHBoxLayout();
    horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
    horizontalLayout_5->setSpacing(0);
    channelAdd = tool(channelContainer, "channelAdd", nullptr, false);
    channelRemove = tool(channelContainer, "channelRemove", nullptr, false);
    channelEdit = tool(channelContainer, "channelEdit", ":/resources/appicons/gear.png", true);
    for (QToolButton* b : {channelAdd, channelRemove, channelEdit})
        horizontalLayout_5->addWidget(b);
    horizontalLayout_6->addLayout(horizontalLayout_5);

    customContainer = row(widget, gridLayout, 2, "customContainer", horizontalLayout_8, "horizontalLayout_8",
                          label_server2, "label_server2");
    customSelect = combo(customContainer, "customSelect", QSizePolicy::Expanding);
    horizontalLayout_8->addWidget(customSelect);
    horizontalLayout_7 = new QHBoxLayout();
    horizontalLayout_7->setObjectName(QStringLiteral("horizontalLayout_7"));
    horizontalLayout_7->setSpacing(0);
    customAdd = tool(customContainer, "customAdd", nullptr, false);
    customRemove = tool(customContainer, "customRemove", nullptr, false);
    customEdit = tool(customContainer, "customEdit", ":/resources/appicons/gear.png", true);
    for (QToolButton* b : {customAdd, customRemove, customEdit})
        horizontalLayout_7->addWidget(b);
    horizontalLayout_8->addLayout(horizontalLayout_7);

    streamUrlContainer = row(widget, gridLayout, 5, "streamUrlContainer", horizontalLayout_3, "horizontalLayout_3",
                             label_streamurl, "label_streamurl");
    streamUrl = new QLineEdit(streamUrlContainer);
    streamUrl->setObjectName(QStringLiteral("streamUrl"));
    streamUrl->setReadOnly(true);
    horizontalLayout_3->addWidget(streamUrl);
    showUrlKey = tool(streamUrlContainer, "showUrlKey", ":/resources/appicons/eye.png", true);
    showUrlKey->setCheckable(true);
    horizontalLayout_3->addWidget(showUrlKey);

    sharingContainer = row(widget, gridLayout, 7, "sharingContainer", horizontalLayout_4, "horizontalLayout_4",
                           label_sharingurl, "label_sharingurl");
    sharingUrlInput = new QLineEdit(sharingContainer);
    sharingUrlInput->setObjectName(QStringLiteral("sharingUrlInput"));
    sharingUrlInput->setReadOnly(true);
    horizontalLayout_4->addWidget(sharingUrlInput);
    sharingUrlOpen = tool(sharingContainer, "sharingUrlOpen", ":/resources/appicons/gear.png", true);
    horizontalLayout_4->addWidget(sharingUrlOpen);

    providerContainer = row(widget, gridLayout, 0, "providerContainer", horizontalLayout, "horizontalLayout",
                            label_provider, "label_provider");
    providerContainer->setMinimumHeight(36);
    providerSelect = new ComboBox(providerContainer);
    providerSelect->setObjectName(QStringLiteral("providerSelect"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHorizontalStretch(1);
    providerSelect->setSizePolicy(policy);
    providerSelect->setMinimumSize(115, 0);
    providerSelect->setMaximumSize(16777215, 26);
    horizontalLayout->addWidget(providerSelect);
    authorize = new QPushButton(providerContainer);
    authorize->setObjectName(QStringLiteral("authorize"));
    horizontalLayout->addWidget(authorize);
    signUp = new QPushButton(providerContainer);
    signUp->setObjectName(QStringLiteral("signUp"));
    horizontalLayout->addWidget(signUp);

    pageContainer = row(widget, gridLayout, 3, "pageContainer", horizontalLayout_10, "horizontalLayout_10", label_page,
                        "label_page");
    pageSelect = combo(pageContainer, "pageSelect", QSizePolicy::Expanding);
    horizontalLayout_10->addWidget(pageSelect);
    pageReload = tool(pageContainer, "pageReload", ":/resources/appicons/refresh.png", false);
    horizontalLayout_10->addWidget(pageReload);

    streamKeyContainer = row(widget, gridLayout, 6, "streamKeyContainer", horizontalLayout_9, "horizontalLayout_9",
                             label_streamkey, "label_streamkey");
    streamKey = new QLineEdit(streamKeyContainer);
    streamKey->setObjectName(QStringLiteral("streamKey"));
    streamKey->setEchoMode(QLineEdit::Password);
    horizontalLayout_9->addWidget(streamKey);
    showKey = tool(streamKeyContainer, "showKey", ":/resources/appicons/eye.png", true);
    showKey->setCheckable(true);
    horizontalLayout_9->addWidget(showKey);

    retranslateUi(widget);
    QMetaObject::connectSlotsByName(widget);
}

void Ui_BaseWidget::retranslateUi(QWidget* widget)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("BaseWidget", text); };
    widget->setWindowTitle(tr("Streaming"));
    label_provider->setText(tr("Provider:"));
    authorize->setText(tr("Authorize"));
    signUp->setText(tr("Sign Up"));
    label_server1->setText(tr("Server:"));
    label_server2->setText(tr("Server:"));
    customAdd->setText(tr("+"));
    customRemove->setText(tr("-"));
    label_page->setText(tr("Page:"));
    label_channel->setText(tr("Channel:"));
    channelAdd->setText(tr("+"));
    channelRemove->setText(tr("-"));
    label_streamurl->setText(tr("Stream Url:"));
    label_streamkey->setText(tr("Stream Key:"));
    label_sharingurl->setText(tr("Sharing Url:"));
}
