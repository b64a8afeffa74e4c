// The recording page with the test as its window: recording state machine,
// chart requests, cursor read-out, time-out and export.

#include "chart/waveform/feed/waveform_csv.h"
#include "device/frame/led_images.h"
#include "device/frame/edit_ex.h"
#include "grid/table_list_ctrl_groups.h"
#include "platform/qt/file_dialog.h"
#include "tests/chart/waveform/page_fixture.h"
#include "tests/chart/waveform/telegram_source.h"
#include "tests/support/fifo.h"
#include "tests/support/temp_dir.h"
#include "tests/support/visible_window.h"
#include "tests/support/file_tasks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>

using Page = TAB_SUB_DIALOG_CHART_STATIC;
using waveform_test::RecordingPageTest;
using waveform_test::SampleValue;
using waveform_test::WaitUntil;

namespace {

// The four record buttons, duration combo, check boxes and X-offset edits.
struct Enabled {
    bool duration;
    std::array<bool, 4> record, check, offset;
};

Enabled ControlsOf(const Page& page) {
    Enabled e{page.DurationCombo()->isEnabled(), {}, {}, {}};
    for (int c = 0; c < 4; ++c) {
        e.record[static_cast<std::size_t>(c)] = page.RecordButton(c)->isEnabled();
        e.check[static_cast<std::size_t>(c)] = page.ChannelCheck(c)->isEnabled();
        e.offset[static_cast<std::size_t>(c)] = page.XOffsetEdit(c)->isEnabled();
    }
    return e;
}

}  // namespace

TEST_F(RecordingPageTest, ARecordingDisablesTheControlsAndItsEndGivesThemBackWithTheSamples) {
    MakePage(4);
    ChooseDuration(1);
    page_->OnRecordButton(1);
    ASSERT_TRUE(WaitUntil([&] { return page_->RecordingState() == Page::State::kRecording; }));
    Enabled during = ControlsOf(*page_);
    EXPECT_FALSE(during.duration);
    for (int c = 0; c < 4; ++c) EXPECT_FALSE(during.record[static_cast<std::size_t>(c)] || during.check[c]) << c;
    EXPECT_EQ(page_->RecordButton(1)->text(), "Recording");
    EXPECT_EQ(page_->RecordButton(1)->accessibleDescription(), "Recording");
    EXPECT_EQ(device::LedOf(page_->StatusIcon(1)), device::Led::Amber);
    EXPECT_EQ(page_->ChannelStatus(1), Page::kRecordingChannel);

    for (int i = 0; i < 42; ++i) FeedTelegram(5000 + 25u * static_cast<unsigned>(i));
    ASSERT_TRUE(WaitUntil([&] { return page_->ChannelStatus(1) == Page::kRecorded; }));
    ASSERT_TRUE(Settle());

    const Enabled after = ControlsOf(*page_);
    EXPECT_TRUE(after.duration);
    for (int c = 0; c < 4; ++c) {
        EXPECT_TRUE(after.record[static_cast<std::size_t>(c)]) << c;
        EXPECT_EQ(after.check[static_cast<std::size_t>(c)], c == 1) << c;
        EXPECT_EQ(after.offset[static_cast<std::size_t>(c)], c == 1) << c;
    }
    EXPECT_EQ(page_->RecordButton(1)->text(), "Record");
    EXPECT_EQ(page_->RecordButton(1)->accessibleDescription(), "");
    EXPECT_EQ(device::LedOf(page_->StatusIcon(1)), device::Led::Green);
    EXPECT_TRUE(page_->ChannelCheck(1)->isChecked());
    EXPECT_FALSE(page_->RecordRequest(1));
    EXPECT_EQ(page_->SampleCount(1), 1000);

    // Samples out equal samples in; the chart shows all six traces.
    page_->Stores().Read(1, [](const waveform::ChannelSampleStore& s, int) {
        for (int n = 0; n < 1000; ++n) {
            ASSERT_EQ(s.X()[n], n);
            for (int t = 0; t < 6; ++t) ASSERT_EQ(s.Trace(t)[n], SampleValue(t, 5050u + unsigned(n)));
        }
    });
    for (int t = 0; t < 6; ++t) EXPECT_EQ(SeriesY(1, t).size(), 1000u) << t;
    EXPECT_TRUE(SeriesY(0, 0).empty());
}

TEST_F(RecordingPageTest, TraceListScaleAndOffsetShapeTheDrawnSeries) {
    MakePage(4);
    ASSERT_TRUE(Record(0, 1));
    ASSERT_TRUE(Record(2, 1, 77000));
    // Presets: Ramp Pos 40k per div at 0, Pos Err 40 per div at -3.5.
    for (int c : {0, 2}) {
        const std::uint32_t first = c == 0 ? 1050 : 77050;
        const auto ramp = SeriesY(c, 0);
        const auto error = SeriesY(c, 4);
        ASSERT_EQ(ramp.size(), 1000u);
        for (std::size_t n = 0; n < ramp.size(); n += 97) {
            EXPECT_DOUBLE_EQ(ramp[n], SampleValue(0, first + n) / 40000.0) << n;
            EXPECT_DOUBLE_EQ(error[n], SampleValue(4, first + n) / 40.0 - 3.5) << n;
        }
    }

    // Three changes in one pass: row 0's scale, row 1's offset, row 2 hidden.
    CTableListCtrlGroups& list = page_->TraceList();
    list.SetItemText(0, 3, QStringLiteral("20k per div"));
    list.SetItemText(1, 4, QStringLiteral("+2.0 div"));
    list.SetItemText(2, 1, QStringLiteral("Hide"));
    ASSERT_TRUE(Settle());
    for (int c : {0, 2}) {
        SCOPED_TRACE(c);
        const std::uint32_t first = c == 0 ? 1050 : 77050;
        const auto ramp = SeriesY(c, 0);
        const auto velocity = SeriesY(c, 1);
        ASSERT_EQ(ramp.size(), 1000u);  // redrawn, not drawn twice
        ASSERT_EQ(velocity.size(), 1000u);
        for (std::size_t n = 0; n < ramp.size(); n += 97) {
            EXPECT_DOUBLE_EQ(ramp[n], SampleValue(0, first + n) / 20000.0);
            EXPECT_DOUBLE_EQ(velocity[n], SampleValue(1, first + n) / 200000.0 + 2.0);
        }
        EXPECT_TRUE(SeriesY(c, 2).empty());
        EXPECT_EQ(SeriesY(c, 3).size(), 1000u);
    }

    // Shown again: drawn once more for every visible channel.
    list.SetItemText(2, 1, QStringLiteral("Show"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(SeriesY(0, 2).size(), 1000u);
    EXPECT_EQ(SeriesY(2, 2).size(), 1000u);
    EXPECT_TRUE(SeriesY(1, 2).empty());
}

// Where the keys go while a cell's editor is open: its open list, the editor
// with the focus, or the list.
QWidget* EditorKeyTarget(QWidget& list) {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget() ? QApplication::focusWidget() : &list;
}

// Whether the list's cell editor is open and takes the keys: its drop-down
// list shown, or the editor itself with the focus.
bool EditorReady(CTableListCtrlGroups& list) {
    QWidget* editor = list.GetCellEditor();
    if (editor == nullptr) return false;
    QWidget* focus = QApplication::focusWidget();
    return QApplication::activePopupWidget() != nullptr || (focus && (focus == editor || editor->isAncestorOf(focus)));
}

// A trace's Show cell opens its Show/Hide choice as the list's other option
// cells do: by a double click, and by F2 on the focused cell.
TEST_F(RecordingPageTest, TheShowCellOpensItsChoiceByDoubleClickAndByF2) {
    MakePage(4);
    CTableListCtrlGroups& list = page_->TraceList();
    QRect cell;
    for (int column : {1, 3}) {
        SCOPED_TRACE(column);
        ASSERT_TRUE(list.GetCellRect(1, column, grid::LVIR_BOUNDS, cell));
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        // The choice drops down.
        EXPECT_TRUE(QTest::qWaitFor([&] { return EditorReady(list); }, 5000));
        if (list.IsCellEditorOpen()) QTest::keyClick(EditorKeyTarget(list), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !list.IsCellEditorOpen(); }, 5000));
    }
    list.setFocus();
    list.SetFocusRow(2);
    list.SetFocusCell(1);
    QTest::keyClick(&list, Qt::Key_F2);
    EXPECT_TRUE(list.IsCellEditorOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return EditorReady(list); }, 5000));
    QTest::keyClick(EditorKeyTarget(list), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list.IsCellEditorOpen(); }, 5000));
}

TEST_F(RecordingPageTest, ATextThatNamesNoOptionKeepsTheLastScale) {
    MakePage(4);
    ASSERT_TRUE(Record(0, 1));
    const auto before = SeriesY(0, 0);
    page_->TraceList().SetItemText(0, 3, QStringLiteral("no such option"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(SeriesY(0, 0), before);
}

TEST_F(RecordingPageTest, ChannelChecksAndXOffsetsChangedTogetherAllTakeEffect) {
    MakePage(4);
    ASSERT_TRUE(Record(0, 1));
    ASSERT_TRUE(Record(1, 1, 90000));

    // Both channels unchecked and channel 1 moved within one pass.
    page_->ChannelCheck(0)->click();
    page_->ChannelCheck(1)->click();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(SeriesY(0, 0).empty());
    EXPECT_TRUE(SeriesY(1, 0).empty());

    page_->ChannelCheck(0)->click();
    page_->ChannelCheck(1)->click();
    page_->XOffsetEdit(1)->setText(QStringLiteral("100"));
    ASSERT_TRUE(Settle());
    const auto x0 = SeriesX(0, 0);
    const auto x1 = SeriesX(1, 3);
    ASSERT_EQ(x0.size(), 1000u);
    ASSERT_EQ(x1.size(), 1000u);
    EXPECT_EQ(x0.front(), 0);
    EXPECT_EQ(x1.front(), 100);
    EXPECT_EQ(x1.back(), 1099);
}

TEST_F(RecordingPageTest, CursorReadOutShowsTheSamplesUnderTheCursor) {
    MakePage(4);
    ASSERT_TRUE(Record(0, 1));
    ASSERT_TRUE(Record(3, 1, 40000));
    CPlotCtrl& chart = page_->Chart();
    CPlotAxis* bottom = chart.GetBottomAxis();
    const int screen = bottom->ValueToScreen(250);
    const long long x = static_cast<long long>(bottom->ScreenToValue(screen));
    page_->CrossHairCursor()->OnMouseMove({screen, chart.GetPlottingRect().top + 20});
    page_->UpdateCursorReadout();
    EXPECT_EQ(page_->CursorXEdit()->text().toLongLong(), x);
    for (int t = 0; t < 6; ++t) {
        EXPECT_EQ(page_->ReadoutEdit(0, t)->text().toLongLong(), SampleValue(t, 1050u + unsigned(x))) << t;
        EXPECT_EQ(page_->ReadoutEdit(3, t)->text().toLongLong(), SampleValue(t, 40050u + unsigned(x))) << t;
        EXPECT_EQ(page_->ReadoutEdit(1, t)->text().toStdString(), "");  // nothing recorded
    }

    // An X offset changes the read-out without a move of the cursor.
    page_->XOffsetEdit(3)->setText(QStringLiteral("100"));
    ASSERT_TRUE(Settle());
    page_->UpdateCursorReadout();
    EXPECT_EQ(page_->ReadoutEdit(3, 0)->text().toLongLong(), SampleValue(0, 40050u + unsigned(x - 100)));

    // Far outside the recording: no sample.
    page_->XOffsetEdit(3)->setText(QStringLiteral("-2000000000"));
    ASSERT_TRUE(Settle());
    page_->UpdateCursorReadout();
    EXPECT_EQ(page_->ReadoutEdit(3, 0)->text().toStdString(), "");
    EXPECT_EQ(page_->ReadoutEdit(0, 0)->text().toLongLong(), SampleValue(0, 1050u + unsigned(x)));
}

// Four telegrams (100 samples) skipped at X 3100 of a 6 s recording: the
// read-out shows the sample recorded at the cursor's X, and none inside the
// gap.
TEST_F(RecordingPageTest, CursorReadOutLooksTheSampleUpByItsXAcrossAGap) {
    MakePage(4);
    std::vector<std::uint32_t> indices;
    // Samples from index 1050 on are used: X = index - 1050.
    for (std::uint32_t index = 1000; indices.size() < 6 * 40 + 2; index += 25) {
        if (index == 1050 + 3100) index += 100;
        indices.push_back(index);
    }
    ASSERT_TRUE(RecordSequence(2, 6, indices));
    ASSERT_TRUE(Record(0, 1));
    CPlotCtrl& chart = page_->Chart();
    CPlotAxis* bottom = chart.GetBottomAxis();
    struct Case {
        double at;  // X under the cursor, about
        bool recorded;
    };
    for (const Case c : {Case{3580, true}, Case{3150, false}, Case{3020, true}, Case{4990, true}, Case{700, true}}) {
        SCOPED_TRACE(c.at);
        const int screen = bottom->ValueToScreen(c.at);
        const long long x = static_cast<long long>(bottom->ScreenToValue(screen));
        page_->CrossHairCursor()->OnMouseMove({screen, chart.GetPlottingRect().top + 20});
        page_->UpdateCursorReadout();
        ASSERT_EQ(page_->CursorXEdit()->text().toLongLong(), x);
        for (int t = 0; t < 6; ++t) {
            if (c.recorded) {
                EXPECT_EQ(page_->ReadoutEdit(2, t)->text().toLongLong(), SampleValue(t, 1050u + unsigned(x))) << t;
            } else {
                EXPECT_EQ(page_->ReadoutEdit(2, t)->text().toStdString(), "") << t;
            }
            // Channel 1 holds 1 s: nothing under the cursor past X 999.
            if (x < 1000) {
                EXPECT_EQ(page_->ReadoutEdit(0, t)->text().toLongLong(), SampleValue(t, 1050u + unsigned(x))) << t;
            } else {
                EXPECT_EQ(page_->ReadoutEdit(0, t)->text().toStdString(), "") << t;
            }
            EXPECT_EQ(page_->ReadoutEdit(1, t)->text().toStdString(), "") << t;
        }
    }
}

// Telegrams whose index goes back (the previous one sent again, a step back
// of 40 telegrams) and a step of exactly 50 (one telegram skipped): the
// recording holds every telegram ahead of the one kept before it, each
// sample at its own X, and the chart draws just those.
TEST_F(RecordingPageTest, StepsBackAndAStepOfFiftyStoreAndDrawOnlyTheDevicesSamples) {
    MakePage(4);
    std::vector<std::uint32_t> indices;
    auto run = [&](std::uint32_t from, std::uint32_t to) {
        for (std::uint32_t i = from; i <= to; i += 25) indices.push_back(i);
    };
    run(5000, 5225);
    indices.push_back(5200);  // the previous telegram again
    run(5250, 5500);
    run(4500, 5500);  // back 40 telegrams: nothing kept until after 5500
    run(5525, 5525);
    run(5575, 5575 + 25 * 19);  // a step of exactly 50: 42 telegrams kept
    ASSERT_TRUE(RecordSequence(1, 1, indices));
    ASSERT_EQ(page_->SampleCount(1), 1000);

    // The two oldest kept telegrams (5000, 5025) are not used.
    std::vector<double> x_expected;
    for (std::uint32_t index = 5050; index <= 5575 + 25 * 19; index += 25) {
        if (index == 5550) continue;
        for (std::uint32_t s = 0; s < 25; ++s) x_expected.push_back(index - 5050 + s);
    }
    ASSERT_EQ(x_expected.size(), 1000u);
    page_->Stores().Read(1, [&](const waveform::ChannelSampleStore& s, int) {
        for (std::size_t n = 0; n < 1000; ++n) {
            ASSERT_EQ(s.X()[n], x_expected[n]) << n;
            for (int t = 0; t < 6; ++t) {
                ASSERT_EQ(s.Trace(t)[n], SampleValue(t, 5050u + static_cast<std::uint32_t>(x_expected[n]))) << n;
            }
        }
    });
    for (int t = 0; t < 6; ++t) EXPECT_EQ(SeriesX(1, t), x_expected) << t;

    // The file carries the same samples: X column and trace 1 of Ch2.
    std::string csv;
    ASSERT_TRUE(waveform::WriteWaveformCsv(page_->Stores(), Language::English, [&](std::string_view piece) {
        csv.append(piece);
        return true;
    }));
    std::size_t line_start = csv.find("\r\n") + 2;
    for (std::size_t n = 0; n < 1000; ++n) {
        const std::size_t line_end = csv.find("\r\n", line_start);
        ASSERT_NE(line_end, std::string::npos);
        const std::string line = csv.substr(line_start, line_end - line_start);
        const std::uint32_t sample = 5050u + static_cast<std::uint32_t>(x_expected[n]);
        const std::string expected = ",,,,,,,," + std::to_string(static_cast<long long>(x_expected[n])) + "," +
                                     std::to_string(SampleValue(0, sample)) + ",";
        ASSERT_EQ(line.substr(0, expected.size()), expected) << n;
        line_start = line_end + 2;
    }
    EXPECT_EQ(line_start, csv.size());
}

TEST_F(RecordingPageTest, WheelStepsTheTimeScaleAndStopsAtBothEnds) {
    MakePage(3);
    struct Step {
        int delta;
        int index;
        double span;
    };
    // From 500 ms per division (index 6), centre 2500.
    const Step steps[] = {{+1, 7, 10000}, {+1, 8, 20000}, {+1, 8, 20000}, {-1, 7, 10000}};
    for (const Step& s : steps) {
        page_->Chart().OnMouseWheel(s.delta * 120);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(page_->TimeScaleIndex(), s.index);
        EXPECT_EQ(page_->TimeScaleCombo()->currentIndex(), s.index);
        double min = 0, max = 0;
        page_->Chart().GetBottomAxis()->GetMinMax(min, max);
        EXPECT_DOUBLE_EQ(min, 2500 - s.span / 2);
        EXPECT_DOUBLE_EQ(max, 2500 + s.span / 2);
    }
}

TEST_F(RecordingPageTest, OverwriteCancelKeepsTheRecordingAndOkRecordsAgain) {
    MakePage(4);
    ASSERT_TRUE(Record(2, 1));
    boxes_->Answer(platform::BoxResult::Cancel);
    page_->OnRecordButton(2);
    ASSERT_TRUE(WaitUntil([&] { return !page_->RecordRequest(2); }));
    ASSERT_EQ(boxes_->Boxes().size(), 1u);
    EXPECT_EQ(boxes_->Boxes()[0].text, "Buffer already contains data. Overwrite?");
    EXPECT_EQ(boxes_->Boxes()[0].caption, "Tip");
    EXPECT_FALSE(page_->ChannelCheck(2)->isChecked());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(SeriesY(2, 0).size(), 1000u);  // the traces stay
    EXPECT_EQ(page_->SampleCount(2), 1000);

    ASSERT_TRUE(Record(2, 2, 300000));  // answered OK
    EXPECT_EQ(page_->SampleCount(2), 2000);
    page_->Stores().Read(
        2, [](const waveform::ChannelSampleStore& s, int) { EXPECT_EQ(s.Trace(0)[0], SampleValue(0, 300050)); });
}

TEST_F(RecordingPageTest, ATimedOutRecordingGivesTheChannelBackAndThePageRecordsAgain) {
    MakePage(4);
    ASSERT_TRUE(Record(1, 1));
    ASSERT_TRUE(Record(2, 1, 8000));
    // Overwrite channel 2; the device then stops sending new telegrams.
    page_->OnRecordButton(1);
    ASSERT_TRUE(WaitUntil([&] { return page_->RecordingState() == Page::State::kRecording; }));
    FeedTelegram(60000);
    for (int i = 0; i < 1001; ++i) FeedTelegram(60000);
    EXPECT_EQ(page_->RecordingState(), Page::State::kIdle);
    ASSERT_TRUE(WaitUntil([&] { return boxes_->Boxes().size() == 2; }));
    const platform::BoxRequest timeout = boxes_->Boxes()[1];
    EXPECT_EQ(timeout.caption, "Recording Timeout");
    EXPECT_EQ(timeout.text, "Please restart the device or update the firmware.");
    ASSERT_TRUE(Settle());

    // As after a finished recording, with the old samples.
    EXPECT_FALSE(page_->RecordRequest(1));
    EXPECT_EQ(page_->ChannelStatus(1), Page::kRecorded);
    EXPECT_EQ(page_->RecordButton(1)->text(), "Record");
    EXPECT_EQ(device::LedOf(page_->StatusIcon(1)), device::Led::Green);
    const Enabled e = ControlsOf(*page_);
    EXPECT_TRUE(e.duration);
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(e.record[static_cast<std::size_t>(c)]) << c;
    EXPECT_TRUE(e.check[1] && e.check[2] && !e.check[0]);
    page_->Stores().Read(1, [](const waveform::ChannelSampleStore& s, int count) {
        EXPECT_EQ(count, 1000);
        EXPECT_EQ(s.Trace(0)[0], SampleValue(0, 1050));
    });

    // A channel that held nothing returns to empty.
    page_->OnRecordButton(0);
    ASSERT_TRUE(WaitUntil([&] { return page_->RecordingState() == Page::State::kRecording; }));
    for (int i = 0; i < 1002; ++i) FeedTelegram(0);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(page_->ChannelStatus(0), Page::kEmpty);
    EXPECT_EQ(device::LedOf(page_->StatusIcon(0)), device::Led::Grey);
    EXPECT_FALSE(page_->ChannelCheck(0)->isEnabled());

    // Every channel's requests are served again.
    ASSERT_TRUE(Record(3, 1, 123000));
    ASSERT_TRUE(Record(0, 1, 5000));
    EXPECT_EQ(page_->SampleCount(0), 1000);
}

TEST_F(RecordingPageTest, EncoderPageShowsTwoTracesPerChannel) {
    MakePage(3, 0);
    EXPECT_EQ(page_->TracesPerChannel(), 2);
    EXPECT_EQ(page_->TraceCaption(0)->text(), QString::fromUtf8("编码器位置"));
    EXPECT_EQ(page_->TraceCaption(1)->text(), QString::fromUtf8("编码器速度"));
    for (int t = 0; t < 6; ++t) {
        EXPECT_EQ(page_->TraceCaption(t)->isVisible(), t < 2) << t;
        EXPECT_EQ(page_->ReadoutEdit(0, t)->isVisible(), t < 2) << t;
    }
    EXPECT_EQ(page_->TraceSeries(0, 0)->GetName(), QString::fromUtf8("编码器位置"));
    EXPECT_TRUE(page_->TraceSeries(1, 0)->GetName().isEmpty());
    EXPECT_EQ(page_->TraceSeries(0, 2), nullptr);
    EXPECT_EQ(page_->TraceList().GetItemCount(), 2);
    EXPECT_EQ(page_->RecordButton(0)->text(), QString::fromUtf8("录制"));
    EXPECT_EQ(page_->DurationCombo()->currentText(), QString::fromUtf8("6秒"));
    EXPECT_EQ(page_->TimeScaleCombo()->currentText(), QString::fromUtf8("500ms/格"));
    ASSERT_TRUE(Record(0, 1));
    EXPECT_EQ(SeriesY(0, 1).size(), 1000u);
}

TEST_F(RecordingPageTest, APageOfAnUnknownModelStaysInert) {
    info_.language_index = Language::English;
    page_ = std::make_unique<Page>();
    page_->SetConnectionInfo(&info_);
    // A motor driver of unknown sub-model calls no ApplyPageTexts.
    page_->FillTraceList(platform::StopToken{});
    page_->OnDeviceConnected(platform::StopToken{});
    page_->OnRecordButton(0);
    FeedTelegram(25);
    waveform_test::WaitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_FALSE(page_->Ready());
    EXPECT_EQ(page_->RecordingState(), Page::State::kIdle);
    EXPECT_EQ(page_->TraceSeries(0, 0), nullptr);
    page_->UpdateCursorReadout();
    page_->ProcessChartRequest();
}

TEST_F(RecordingPageTest, ExportWritesTheFileAndReportsAnUnwritableTarget) {
    MakePage(4);
    ASSERT_TRUE(Record(1, 1));
    test_support::TempDir dir;
    const auto good = dir.path() / "waveform.csv";
    struct Case {
        std::filesystem::path path;
        const char* caption;
    };
    // A folder named like a CSV file gets no suffix and is no target.
    std::filesystem::create_directory(dir.path() / "folder.csv");
    const Case cases[] = {{good, "Export Successful"},
                          {dir.path() / "missing" / "waveform.csv", "Export Failed"},
                          {dir.path() / "folder.csv", "Export Failed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        platform::SetFileDialogSeam(
            [&](QWidget*, platform::FileDialogKind kind, const QString& filter, const QString& name) {
                EXPECT_EQ(kind, platform::FileDialogKind::Save);
                EXPECT_EQ(filter, "Norvik Device Waveform Files (*.csv)");
                EXPECT_EQ(name, "parameter1");
                return QString::fromStdString(c.path.string());
            });
        const std::size_t before = boxes_->Boxes().size();
        page_->ExportWaveformCsv();
        ASSERT_TRUE(test_support::WaitForFileTasks());
        platform::SetFileDialogSeam({});
        ASSERT_EQ(boxes_->Boxes().size(), before + 1);
        EXPECT_EQ(boxes_->Boxes().back().caption, c.caption);
    }
    std::string expected;
    waveform::WriteWaveformCsv(page_->Stores(), Language::English, [&](std::string_view piece) {
        expected += piece;
        return true;
    });
    const std::string written = test_support::ReadFile(good);
    EXPECT_EQ(written, expected);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1001);
}

TEST_F(RecordingPageTest, ExportGivesATypedNameWithoutExtensionCsv) {
    MakePage(4);
    ASSERT_TRUE(Record(1, 1));
    test_support::TempDir dir;
    struct Case {
        const char* typed;
        const char* written;
    };
    const Case cases[] = {{"wave1", "wave1.csv"}, {"wave2.csv", "wave2.csv"}, {"wave3.txt", "wave3.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        platform::SetFileDialogSeam([&](QWidget*, platform::FileDialogKind, const QString&, const QString&) {
            return QString::fromStdString((dir.path() / c.typed).string());
        });
        page_->ExportWaveformCsv();
        ASSERT_TRUE(test_support::WaitForFileTasks());
        platform::SetFileDialogSeam({});
        EXPECT_EQ(boxes_->Boxes().back().caption, "Export Successful");
        EXPECT_EQ(std::count_if(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator(),
                                [&](const auto& entry) { return entry.path().filename() == c.written; }),
                  1);
        if (std::string(c.typed) != c.written) {
            EXPECT_FALSE(std::filesystem::exists(dir.path() / c.typed));
        }
    }
}

TEST_F(RecordingPageTest, ExportToANamedPipeIsRefusedAtOnceAndLeavesThePipe) {
    MakePage(4);
    ASSERT_TRUE(Record(1, 1));
    test_support::TempDir dir;
    // Code that waits on the pipe is let go after this long.
    constexpr auto kRelease = std::chrono::seconds(5);
    test_support::Fifo fifo(dir.path() / "pipe.csv", kRelease);
    ASSERT_TRUE(fifo.Made());
    const auto link = dir.path() / "link.csv";
    std::filesystem::create_symlink(fifo.path(), link);
    for (const auto& path : {fifo.path(), link}) {
        SCOPED_TRACE(path.string());
        platform::SetFileDialogSeam([&](QWidget*, platform::FileDialogKind, const QString&, const QString&) {
            return QString::fromStdString(path.string());
        });
        const std::size_t before = boxes_->Boxes().size();
        const auto start = std::chrono::steady_clock::now();
        page_->ExportWaveformCsv();
        ASSERT_TRUE(test_support::WaitForFileTasks());
        EXPECT_LT(std::chrono::steady_clock::now() - start, kRelease);
        platform::SetFileDialogSeam({});
        ASSERT_EQ(boxes_->Boxes().size(), before + 1);
        EXPECT_EQ(boxes_->Boxes().back().caption, "Export Failed");
        EXPECT_EQ(boxes_->Boxes().back().text, "Unable to create export file.");
        EXPECT_EQ(std::filesystem::status(fifo.path()).type(), std::filesystem::file_type::fifo);
        EXPECT_TRUE(std::filesystem::is_symlink(link));
    }
    // Nothing was left beside the pipe.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 2);
}

TEST_F(RecordingPageTest, ClosingWhileABoxIsOpenReturnsPromptly) {
    MakePage(4);
    ASSERT_TRUE(Record(0, 1));
    // No script: the overwrite box really opens, and the page closes under it.
    script_.reset();
    bool closed = false;
    bool box_was_open = false;
    std::chrono::steady_clock::duration took{};
    QTimer::singleShot(300, [&] {
        box_was_open = test_support::VisibleWindow<QMessageBox>() != nullptr;
        const auto t0 = std::chrono::steady_clock::now();
        page_->OnCancel();
        took = std::chrono::steady_clock::now() - t0;
        closed = true;
    });
    page_->OnRecordButton(0);
    ASSERT_TRUE(WaitUntil([&] { return closed; }));
    EXPECT_TRUE(box_was_open);
    EXPECT_LT(took, std::chrono::seconds(1));
}

// A button turned off while its work runs hands the focus on (Qt keeps none
// on a control that is off); the focus comes back to it when the work ends,
// unless the user moved it meanwhile.
TEST_F(RecordingPageTest, TheFocusComesBackToRecordWhenTheRecordingEnds) {
    MakePage(4);
    ChooseDuration(1);
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "the user moved the focus" : "the focus left alone");
        QPushButton* record = page_->RecordButton(1);
        record->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(page_->focusWidget(), record);
        record->click();
        ASSERT_TRUE(WaitUntil([&] { return page_->RecordingState() == Page::State::kRecording; }));
        EXPECT_NE(page_->focusWidget(), record);
        if (moved) {
            page_->Chart().setFocus(Qt::TabFocusReason);
            ASSERT_EQ(page_->focusWidget(), &page_->Chart());
        }
        for (int i = 0; i < 42; ++i) FeedTelegram(5000 + 25u * static_cast<unsigned>(i));
        ASSERT_TRUE(WaitUntil([&] { return page_->ChannelStatus(1) == Page::kRecorded; }));
        ASSERT_TRUE(Settle());
        if (moved) {
            EXPECT_EQ(page_->focusWidget(), &page_->Chart());
        } else {
            EXPECT_EQ(page_->focusWidget(), record);
        }
    }
}

TEST_F(RecordingPageTest, TheFocusIsBackOnExportAfterTheExportAndAfterACancel) {
    MakePage(4);
    ASSERT_TRUE(Record(1, 1));
    test_support::TempDir dir;
    const QString cases[] = {QString::fromStdString((dir.path() / "waveform.csv").string()), QString()};
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        platform::SetFileDialogSeam(
            [&](QWidget*, platform::FileDialogKind, const QString&, const QString&) { return path; });
        page_->ExportButton()->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(page_->focusWidget(), page_->ExportButton());
        page_->ExportButton()->click();
        ASSERT_TRUE(test_support::WaitForFileTasks());
        ASSERT_TRUE(WaitUntil([&] { return page_->ExportButton()->isEnabled(); }));
        platform::SetFileDialogSeam({});
        EXPECT_EQ(page_->focusWidget(), page_->ExportButton());
    }
}
