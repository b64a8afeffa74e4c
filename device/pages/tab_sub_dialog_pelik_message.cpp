#include "device/pages/tab_sub_dialog_pelik_message.h"

#include "device/frame/led_access.h"
#include "device/frame/led_group.h"
#include "device/frame/led_images.h"
#include "device/frame/scroll_box.h"
#include "device/frame/value_box_width.h"
#include "device/link/modbus_base.h"
#include "platform/qt/ui_call.h"
#include "platform/qt/qt_helpers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <vector>

namespace pm = device::pelik_message;

using platform::U;

namespace {

// A row of 32 lamps, bit 0 on the right as on the device's sheet, with the
// bit numbers of each byte's ends above it.
void AddLampRow(QGridLayout* grid, int row, QWidget* parent, std::array<QLabel*, 32>& lamps, int (*id_of)(int),
                const char* word) {
    for (int bit = 0; bit < 32; ++bit) {
        const int column = 2 + (31 - bit);
        if (bit % 8 == 0 || bit % 8 == 7) grid->addWidget(new QLabel(QString::number(bit), parent), row, column);
        auto* lamp = new QLabel(parent);
        lamp->setObjectName(QString::number(id_of(bit)));
        device::DescribeLed(lamp, U(word) + U(" 位%1").arg(bit), Language::Chinese);
        device::SetLed(lamp, device::Led::Grey);
        lamps[static_cast<size_t>(bit)] = lamp;
        grid->addWidget(lamp, row + 1, column);
    }
    // The row is one stop of Tab, read from the left (bit 31) as shown.
    device::GroupLeds({lamps.rbegin(), lamps.rend()});
}

int StatusId(int bit) { return pm::StatusLampId(bit); }
int ControlId(int bit) { return pm::ControlLampId(bit); }

}  // namespace

TAB_SUB_DIALOG_PELIK_MESSAGE::TAB_SUB_DIALOG_PELIK_MESSAGE(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::number(kDialogId));
    BuildControls();
    OnInitDialog();
}

TAB_SUB_DIALOG_PELIK_MESSAGE::~TAB_SUB_DIALOG_PELIK_MESSAGE() { worker_.Stop(); }

void TAB_SUB_DIALOG_PELIK_MESSAGE::BuildControls() {
    // The page keeps its layout; it scrolls when its tab is smaller.
    auto* body = new QWidget;
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(new device::ScrollBox(body, Qt::Horizontal | Qt::Vertical, this));
    auto* root = new QVBoxLayout(body);
    auto* input = new QGroupBox(U("输入报文"), this);
    auto* output = new QGroupBox(U("输出报文"), this);
    auto* in_grid = new QGridLayout(input);
    auto* out_grid = new QGridLayout(output);
    in_grid->addWidget(new QLabel(U("值"), input), 0, 1);
    in_grid->addWidget(new QLabel(U("位"), input), 0, 2);
    out_grid->addWidget(new QLabel(U("值"), output), 0, 1);
    out_grid->addWidget(new QLabel(U("位"), output), 0, 2);

    for (int k = 0; k < pm::kValueCount; ++k) {
        const bool control = k == pm::kControlValue;
        QWidget* group = control ? output : input;
        QGridLayout* grid = control ? out_grid : in_grid;
        const int row = control ? 1 : 1 + 2 * k;
        auto* edit = new QLineEdit(group);
        edit->setObjectName(QString::number(pm::kValueEditIds[static_cast<size_t>(k)]));
        edit->setReadOnly(true);
        device::ReserveInt32Width(edit);
        edits_[static_cast<size_t>(k)] = edit;
        auto* label = new QLabel(U(pm::kValueLabels[static_cast<size_t>(k)]), group);
        label->setBuddy(edit);
        grid->addWidget(label, row + 1, 0);
        grid->addWidget(edit, row + 1, 1);
    }
    AddLampRow(in_grid, 1 + 2 * pm::kStatusValue, input, status_lamps_, &StatusId, "状态字");
    AddLampRow(out_grid, 1, output, control_lamps_, &ControlId, "控制字");
    root->addWidget(input);
    root->addWidget(output);
    root->addStretch(1);
}

void TAB_SUB_DIALOG_PELIK_MESSAGE::OnInitDialog() {
    worker_.Start([this](platform::StopToken stop) { WorkerLoop(std::move(stop)); });
}

void TAB_SUB_DIALOG_PELIK_MESSAGE::CopyRegisters(modbus_base& link) {
    // Input registers 0 to 13 and holding registers 0 and 1 in one copy of
    // the image, taken under its lock.
    std::vector<std::uint16_t> image(static_cast<size_t>(modbus_base::HoldingEntry(pm::kHoldingCount)));
    link.CopyRegisters(0, image);
    pm::Registers copy;
    for (size_t i = 0; i < copy.input.size(); ++i) copy.input[i] = image[i];
    for (size_t i = 0; i < copy.holding.size(); ++i)
        copy.holding[i] = image[static_cast<size_t>(modbus_base::HoldingEntry(static_cast<int>(i)))];
    std::lock_guard lock(mutex_);
    registers_ = copy;
}

pm::Registers TAB_SUB_DIALOG_PELIK_MESSAGE::Snapshot() const {
    std::lock_guard lock(mutex_);
    return registers_;
}

void TAB_SUB_DIALOG_PELIK_MESSAGE::ShowLamps(const std::array<QLabel*, 32>& lamps, std::int32_t word) {
    for (int bit = 0; bit < 32; ++bit)
        device::SetLed(lamps[static_cast<size_t>(bit)], pm::LampOn(word, bit) ? device::Led::Green : device::Led::Grey);
}

void TAB_SUB_DIALOG_PELIK_MESSAGE::WorkerLoop(platform::StopToken stop) {
    std::array<std::int32_t, pm::kValueCount> shown{};
    const auto start = platform::RunOnUiThread(stop, [this] {
        for (QLineEdit* edit : edits_) edit->setText(QStringLiteral("0"));
    });
    if (start == platform::UiCallStatus::Cancelled) return;
    while (!stop.stop_requested()) {
        const std::array<std::int32_t, pm::kValueCount> values = pm::Values(Snapshot());
        if (values != shown) {
            const auto before = shown;
            const auto status = platform::RunOnUiThread(stop, [this, values, before] {
                for (size_t k = 0; k < values.size(); ++k) {
                    if (values[k] == before[k]) continue;
                    edits_[k]->setText(QString::number(values[k]));
                    if (k == pm::kStatusValue) ShowLamps(status_lamps_, values[k]);
                    if (k == pm::kControlValue) ShowLamps(control_lamps_, values[k]);
                }
            });
            if (status == platform::UiCallStatus::Cancelled) return;
            shown = values;
        }
        platform::SleepFor(stop, kPass);
    }
}

void TAB_SUB_DIALOG_PELIK_MESSAGE::OnCancel() { worker_.Stop(); }

// The meta-object code of this file's classes, compiled with it.
#include "moc_tab_sub_dialog_pelik_message.cpp"  // NOLINT(bugprone-suspicious-include)
