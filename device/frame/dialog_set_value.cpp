#include "device/frame/dialog_set_value.h"

#include "device/frame/edit_ex.h"
#include "platform/qt/accessible_names.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <charconv>
#include <optional>

namespace {

std::optional<std::int32_t> ToInt32(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::int32_t value = 0;
    const char* end = bytes.constData() + bytes.size();
    auto [stop, ec] = std::from_chars(bytes.constData(), end, value);
    if (ec != std::errc() || stop != end || bytes.isEmpty()) return std::nullopt;
    return value;
}

bool IsDecimalDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

QLabel* MakeLabel(const char* id, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(id));
    return label;
}

}  // namespace

DIALOG_SET_VALUE::DIALOG_SET_VALUE(const QString& min_text, const QString& max_text, const QString& start_text,
                                   QWidget* parent)
    : QDialog(parent), min_text_(min_text), max_text_(max_text), start_text_(start_text) {
    setWindowTitle(QStringLiteral("设定值确认"));
    edit_ = new CEditEx(this);
    edit_->setObjectName(QStringLiteral("1131"));
    ok_ = new QPushButton(QStringLiteral("确定"), this);
    ok_->setObjectName(QStringLiteral("1"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName(QStringLiteral("2"));
    set_value_label_ = MakeLabel("1452", QStringLiteral("设定值"), this);
    // No buddy: a screen reader speaks the text of a field's label in place
    // of its name, and the name holds the range as well.
    range_label_ = MakeLabel("1392", QStringLiteral("设定范围: "), this);
    range_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    min_label_ = MakeLabel("1389", QStringLiteral("0"), this);
    tilde_ = MakeLabel("1390", QStringLiteral("~"), this);
    max_label_ = MakeLabel("1391", QStringLiteral("0"), this);

    auto* range = new QHBoxLayout;
    range->addWidget(min_label_);
    range->addWidget(tilde_);
    range->addWidget(max_label_);
    range->addStretch();
    auto* grid = new QGridLayout;
    grid->addWidget(set_value_label_, 0, 0);
    grid->addWidget(edit_, 0, 1);
    grid->addWidget(range_label_, 1, 0);
    grid->addLayout(range, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setMinimumSize(320, 140);

    connect(ok_, &QPushButton::clicked, this, &DIALOG_SET_VALUE::OnOK);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void DIALOG_SET_VALUE::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
        // One size, that of its texts: nothing to maximize or stretch.
        setFixedSize(sizeHint().expandedTo(minimumSize()));
    }
}

void DIALOG_SET_VALUE::OnInitDialog() {
    edit_->setText(start_text_);
    edit_->SetFocusText(start_text_);
    edit_->setFocus();
    edit_->selectAll();

    const bool english = language_ == Language::English;
    setWindowTitle(english ? QStringLiteral("Confirm Set Value") : QStringLiteral("设定值确认"));
    set_value_label_->setText(english ? QStringLiteral("Set Value") : QStringLiteral("设定值"));
    range_label_->setText(english ? QStringLiteral("Set Range") : QStringLiteral("设定范围"));

    const bool show_range = !min_text_.isEmpty();
    for (QLabel* label : {min_label_, max_label_, range_label_, tilde_}) label->setVisible(show_range);
    if (show_range) {
        min_label_->setText(min_text_);
        max_label_->setText(max_text_);
    }
    // The field is read with its caption and, where one is shown, its range.
    QString name = set_value_label_->text();
    if (show_range) {
        name += (english ? QStringLiteral(", ") : QStringLiteral("，")) + range_label_->text() + QLatin1Char(' ') +
                min_text_ + QStringLiteral(" ~ ") + max_text_;
    }
    platform::SetAccessibleName(edit_, name);
}

void DIALOG_SET_VALUE::OnOK() {
    const QString focus = edit_->FocusText();
    QString text = edit_->text();
    if (text.isEmpty()) text = focus;
    qsizetype start = 0;
    if (text.startsWith(QLatin1Char('-'))) {
        start = 1;
        if (text.size() == 1) text = focus;
    }
    // A non-digit replaces the text by the focus text; the check goes on over
    // the replaced text from the same place.
    for (qsizetype i = start; i < text.size(); ++i)
        if (!IsDecimalDigit(text[i])) text = focus;

    // A number too large for 32 bits falls back like any other non-number;
    // when the focus text is no number either, the starting value is taken.
    std::optional<std::int32_t> value = ToInt32(text);
    if (!value) {
        text = focus;
        value = ToInt32(text);
    }
    if (!value) {
        text = start_text_;
        value = ToInt32(text);
    }
    edit_->setText(text);
    edit_->SetConfirmedText(text);
    result_ = value.value_or(0);
    accept();
}

// The meta-object code of this file's classes, compiled with it.
#include "moc_dialog_set_value.cpp"  // NOLINT(bugprone-suspicious-include)
