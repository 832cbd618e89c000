#pragma once

#include <QDialog>

class QLabel;
class QTreeWidget;

// 历史记录: the last openings, newest first, under a line that sums up today.
class HistoryWindow : public QDialog
{
    Q_OBJECT
public:
    static constexpr int shownOpenings = 1000;

    explicit HistoryWindow(const QString &historyPath, QWidget *parent = nullptr);

    // Reads the file again.
    void refresh();

private:
    QString m_path;
    QLabel *m_summary;
    QTreeWidget *m_openings;
};
