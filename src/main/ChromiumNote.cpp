#include "main/ChromiumNote.h"

#include "browsing/chromium/ChromiumEngine.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ChromiumNote::ChromiumNote(ChromiumEngine *engine, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    auto *text = new QLabel(tr("网页显示在 Chromium 窗口里。\n"
                               "要登录论坛，请在 Chromium 窗口里登录。"),
                            this);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    auto *show = new QPushButton(tr("显示 Chromium 窗口"), this);
    show->setObjectName(QStringLiteral("showChromium"));
    connect(show, &QPushButton::clicked, engine, &ChromiumEngine::showWindow);
    layout->addWidget(show, 0, Qt::AlignCenter);
    layout->addStretch();
}
