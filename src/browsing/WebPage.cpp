#include "WebPage.h"

QWebEnginePage *WebPage::createWindow(WebWindowType)
{
    return this;
}
