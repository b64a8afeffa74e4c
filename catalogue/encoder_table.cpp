#include "catalogue/literal_rows.h"

// Parameter table of the absolute rotary encoder. Every parameter is a 32-bit
// value in two holding registers, the high half at the address in the first
// cell and the low half at the next one, so the addresses rise in steps of 2
// from 10 to 94. The set and current values start with "---" in a free-input
// row and with the text of option 0 in an option row. Every parameter is
// changed directly, takes effect at once and is writable.

namespace {

constexpr LiteralRow kEncoderRows[] = {
    {"10", "基本参数", "zero_offset", "单圈零点偏移", "---", "0", "0", "65535", "pu", "edit_style"},
    {"12", "基本参数", "invert_direction", "取反旋转方向", "0=不取反;0=Not Inverted", "0", "0", "1", "", "enc_rot_dir"},
    {"14", "基本参数", "velocity_lpf_exp", "速度滤波指数", "---", "5", "1", "8", "1/2^n", "edit_style"},
    {"16", "基本参数", "lu", "负载每圈LU数", "---", "65536", "1", "2147483647", "lu", "edit_style"},
    {"18", "基本参数", "gear_ratio_n1", "齿轮比n1", "---", "1", "1", "1048576", "", "edit_style"},
    {"20", "基本参数", "gear_ratio_n2", "齿轮比n2", "---", "1", "1", "1048576", "", "edit_style"},
    {"22", "软限位参数", "soft_limit_protect_enable", "软限位保护使能", "0=关闭", "0", "0", "1", "",
     "enc_switch_status"},
    {"24", "软限位参数", "soft_positive_limit", "软正限位", "---", "100000", "-2147483648", "2147483647", "lu",
     "edit_style"},
    {"26", "软限位参数", "soft_negative_limit", "软负限位", "---", "-100000", "-2147483648", "2147483647", "lu",
     "edit_style"},
    {"28", "位置信号参数", "position_reached_threshold", "位置到达阈值", "---", "100", "0", "2147483647", "lu",
     "edit_style"},
    {"30", "位置信号参数", "position_reached_time", "位置到达驻留时间", "---", "10", "1", "65535", "ms", "edit_style"},
    {"32", "位置信号参数", "position_reached[1].Xtarget", "位置到达[1]目标位置", "---", "0", "-2147483648",
     "2147483647", "lu", "edit_style"},
    {"34", "位置信号参数", "position_reached[2].Xtarget", "位置到达[2]目标位置", "---", "0", "-2147483648",
     "2147483647", "lu", "edit_style"},
    {"36", "位置信号参数", "position_reached[3].Xtarget", "位置到达[3]目标位置", "---", "0", "-2147483648",
     "2147483647", "lu", "edit_style"},
    {"38", "位置信号参数", "position_reached[4].Xtarget", "位置到达[4]目标位置", "---", "0", "-2147483648",
     "2147483647", "lu", "edit_style"},
    {"40", "位置信号参数", "position_reached[5].Xtarget", "位置到达[5]目标位置", "---", "0", "-2147483648",
     "2147483647", "lu", "edit_style"},
    {"42", "位置信号参数", "position_reached[6].Xtarget", "位置到达[6]目标位置", "---", "0", "-2147483648",
     "2147483647", "lu", "edit_style"},
    {"44", "位置信号参数", "position_reached[7].Xtarget", "位置到达[7]目标位置", "---", "0", "-2147483648",
     "2147483647", "lu", "edit_style"},
    {"46", "位置信号参数", "position_reached[8].Xtarget", "位置到达[8]目标位置", "---", "0", "-2147483648",
     "2147483647", "lu", "edit_style"},
    {"48", "速度信号参数", "velocity_reached_threshold", "速度到达阈值", "---", "10", "1", "2147483647", "lu",
     "edit_style"},
    {"50", "速度信号参数", "velocity_reached_time", "速度到达驻留时间", "---", "10", "1", "65535", "ms", "edit_style"},
    {"52", "速度信号参数", "velocity_reached[1].Vtarget", "速度到达[1]目标速度", "---", "0", "0", "2147483647", "lu/s",
     "edit_style"},
    {"54", "速度信号参数", "velocity_reached[2].Vtarget", "速度到达[2]目标速度", "---", "0", "0", "2147483647", "lu/s",
     "edit_style"},
    {"56", "速度信号参数", "velocity_reached[3].Vtarget", "速度到达[3]目标速度", "---", "0", "0", "2147483647", "lu/s",
     "edit_style"},
    {"58", "速度信号参数", "velocity_reached[4].Vtarget", "速度到达[4]目标速度", "---", "0", "0", "2147483647", "lu/s",
     "edit_style"},
    {"60", "速度信号参数", "velocity_reached[5].Vtarget", "速度到达[5]目标速度", "---", "0", "0", "2147483647", "lu/s",
     "edit_style"},
    {"62", "速度信号参数", "velocity_reached[6].Vtarget", "速度到达[6]目标速度", "---", "0", "0", "2147483647", "lu/s",
     "edit_style"},
    {"64", "速度信号参数", "velocity_reached[7].Vtarget", "速度到达[7]目标速度", "---", "0", "0", "2147483647", "lu/s",
     "edit_style"},
    {"66", "速度信号参数", "velocity_reached[8].Vtarget", "速度到达[8]目标速度", "---", "0", "0", "2147483647", "lu/s",
     "edit_style"},
    {"68", "零速信号参数", "standstill_threshold", "零速阈值", "---", "2", "1", "6000", "rpm", "edit_style"},
    {"70", "零速信号参数", "standstill_time", "零速驻留时间", "---", "10", "1", "65535", "ms", "edit_style"},
    {"72", "比较器参数", "comparison[1].method", "比较器[1] 方法", "0=关闭比较", "0", "0", "4", "", "enc_calibrator"},
    {"74", "比较器参数", "comparison[1].value0", "比较器[1] 比较值0", "---", "0", "-2147483648", "2147483647", "lu",
     "edit_style"},
    {"76", "比较器参数", "comparison[1].value1", "比较器[1] 比较值1", "---", "0", "-2147483648", "2147483647", "lu",
     "edit_style"},
    {"78", "比较器参数", "comparison[2].method", "比较器[2] 方法", "0=关闭比较", "0", "0", "4", "", "enc_calibrator"},
    {"80", "比较器参数", "comparison[2].value0", "比较器[2] 比较值0", "---", "0", "-2147483648", "2147483647", "lu",
     "edit_style"},
    {"82", "比较器参数", "comparison[2].value1", "比较器[2] 比较值1", "---", "0", "-2147483648", "2147483647", "lu",
     "edit_style"},
    {"84", "比较器参数", "comparison[3].method", "比较器[3] 方法", "0=关闭比较", "0", "0", "4", "", "enc_calibrator"},
    {"86", "比较器参数", "comparison[3].value0", "比较器[3] 比较值0", "---", "0", "-2147483648", "2147483647", "lu",
     "edit_style"},
    {"88", "比较器参数", "comparison[3].value1", "比较器[3] 比较值1", "---", "0", "-2147483648", "2147483647", "lu",
     "edit_style"},
    {"90", "比较器参数", "comparison[4].method", "比较器[4] 方法", "0=关闭比较", "0", "0", "4", "", "enc_calibrator"},
    {"92", "比较器参数", "comparison[4].value0", "比较器[4] 比较值0", "---", "0", "-2147483648", "2147483647", "lu",
     "edit_style"},
    {"94", "比较器参数", "comparison[4].value1", "比较器[4] 比较值1", "---", "0", "-2147483648", "2147483647", "lu",
     "edit_style"},
};

}  // namespace

void FillEncoderTable(ParamCatalogue& catalogue) {
    AppendLiteralRows(catalogue, 3, 0, kEncoderRows,
                      {"直接修改;Modify Directly", "立即生效;Take Effect Immediately", "writable"});
}
