#include "device/windows/placeholder_pages.h"

#include "platform/qt/ui_call.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace device {

namespace {

void AddName(QWidget* page, const char* name) {
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(QString::fromUtf8(name), page);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

}  // namespace

PlaceholderParamPage::PlaceholderParamPage() {
    setObjectName(QStringLiteral("153"));
    AddName(this, "参数表");
    setEnabled(false);
}

void PlaceholderParamPage::FillTable(modbus_base&, std::stop_token) {
    if (table_type_ != 0) filled_.store(true);
}

void PlaceholderParamPage::EnableButtons(std::stop_token stop) {
    QPointer<QWidget> page(this);
    platform::RunOnUiThread(stop, [page] {
        if (page) page->setEnabled(true);
    });
}

void PlaceholderParamPage::DisableButtons(std::stop_token stop) {
    QPointer<QWidget> page(this);
    platform::RunOnUiThread(stop, [page] {
        if (page) page->setEnabled(false);
    });
}

bool PlaceholderParamPage::IsRequested(Request request) const {
    return requests_[static_cast<size_t>(request)].load() != 0;
}

void PlaceholderParamPage::Raise(Request request) { requests_[static_cast<size_t>(request)].store(1); }

void PlaceholderParamPage::Serve(Request request, modbus_base&, std::stop_token) {
    requests_[static_cast<size_t>(request)].exchange(0);
}

PlaceholderRecordingPage::PlaceholderRecordingPage() {
    setObjectName(QStringLiteral("166"));
    AddName(this, "波形录制");
}

PlaceholderFirmwarePage::PlaceholderFirmwarePage() {
    setObjectName(QStringLiteral("168"));
    AddName(this, "固件升级");
}

void PlaceholderFirmwarePage::Serve(Transfer transfer, std::stop_token) {
    requests_[static_cast<size_t>(transfer)].exchange(0);
}

PlaceholderProcessDataPage::PlaceholderProcessDataPage() { AddName(this, "报文信息"); }

}  // namespace device
