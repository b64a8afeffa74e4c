#pragma once

#include <QDialog>

// The About box: logo, product name, legal notice, web address, OK.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
