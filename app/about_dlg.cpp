#include "app/about_dlg.h"

#include "app/main_window_texts.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("100"));
    setWindowTitle(QString::fromUtf8(main_texts::kAboutCaption));

    auto* logo = new QLabel(this);
    logo->setPixmap(QPixmap(QStringLiteral(":/res/bitmap189.png")));
    auto* product = new QLabel(QString::fromUtf8(main_texts::kProductName), this);
    product->setObjectName(QStringLiteral("1385"));
    auto* notice = new QLabel(QString::fromUtf8("Copyright (C) Tesmar Norvik Kelda Technology Co., Ltd. "
                                                "All rights reserved."),
                              this);
    auto* web = new QLabel(QStringLiteral("www.norvik-kelda.example"), this);
    web->setObjectName(QStringLiteral("1387"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName(QStringLiteral("1"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->addWidget(logo, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(product, 0, 1);
    grid->addWidget(notice, 1, 1);
    grid->addWidget(web, 2, 1);
    grid->addWidget(buttons, 3, 0, 1, 2);
    setFixedSize(sizeHint());
}

// The meta-object code of this file's classes, compiled with it.
#include "moc_about_dlg.cpp"  // NOLINT(bugprone-suspicious-include)
