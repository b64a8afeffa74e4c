#include <string>

#include "catalogue/motor_driver_rows.h"

// Parameter tables of the first two motor-driver families: VOR_K (TableType 4)
// and VOR_L (TableType 5). Row r holds the parameter at holding registers
// 10 + 2r and 11 + 2r; rows 0 to 112 cover registers 10 to 235.

using namespace motor_tables;

namespace {

constexpr int kTypeK = 4;
constexpr int kTypeL = 5;
constexpr int kFirstPn = 10;
constexpr int kTableKProgramFirstRow = 65;
constexpr int kTableKProgramFirstPn = 140;

// Registers that the device reserves: the row holds its PN alone and is not edited.
constexpr int kReservedRows[] = {10, 11, 25, 47, 56, 57, 58, 59};

constexpr const char* kCurrentController = "电流控制参数;Current Controller";

constexpr GroupRange kGroupsK[] = {
    {0, 9, "基本参数;Basic Parameter"},
    {12, 17, "闭环控制参数;Close Loop Controller"},
    {18, 19, "弱磁控制参数;Field-Weakening"},
    {20, 23, kCurrentController},
    {24, 24, "电流参数;Current Setting"},
    {26, 31, "信号参数;Reached Conditions"},
    {32, 46, "保护功能参数;Protection Functions"},
    {48, 55, "回零参数;Active Homing"},
    {60, 61, "点动参数;JOG"},
    {62, 64, "程序块参数;Program Block Config"},
    {65, 112, "程序块;Program Block"},
};

// VOR_L puts its current setting into the current controller.
constexpr GroupRange kGroupChangesL[] = {
    {20, 24, kCurrentController},
};

constexpr ListedRow kRowsK[] = {
    {0, "10", "calibration_mode_torque_limit", "校准模式转矩限制;Torque limit in calibration mode", "60", "1", "100",
     "%", Effect::Immediately, "edit_style"},
    {1, "12", "normal_mode_torque_limit", "常规模式转矩限制;Torque limit in normal operation mode", "100", "1", "100",
     "%", Effect::Immediately, "edit_style"},
    {2, "14", "velocity_limit", "速度限制;The maximum allowable value of the target velocity setting", "3000", "1",
     "6000", "rpm", Effect::Immediately, "edit_style"},
    {3, "16", "acceleration_limit", "加速度限制;The maximum allowable value of the acceleration setting", "76800000",
     "1", "76800000", "rpm²", Effect::Immediately, "edit_style"},
    {4, "18", "acceleration", "加速度;Acceleration setting value", "768000", "1", "76800000", "rpm²",
     Effect::Immediately, "edit_style"},
    {5, "20", "lu", "负载每圈LU数;Position units per revolution of the load-side", "10000", "1", "1048576", "lu",
     Effect::Immediately, "edit_style"},
    {6, "22", "gear_ratio_n1", "齿轮比n1;Motor-side revolutions of the gearbox", "1", "1", "1048576", "",
     Effect::Immediately, "edit_style"},
    {7, "24", "gear_ratio_n2", "齿轮比n2;Load-side revolutions of the gearbox", "1", "1", "1048576", "",
     Effect::Immediately, "edit_style"},
    {8, "26", "velocity_lpf_exp", "速度滤波指数;Velocity feedback smoothing factor", "5", "1", "8", "1/2^n",
     Effect::Immediately, "edit_style"},
    {9, "28", "invert_direction", "取反运动方向;Invert the motion direction", "0", "0", "1", "", Effect::NextEnable,
     "invert_signal"},
    {12, "34", "controller_preferences",
     "控制器偏好;Lower = better position accuracy, higher = better velocity accuracy", "3", "0", "7", "",
     Effect::Immediately, "edit_style"},
    {13, "36", "ladrc_bandwidth",
     "LADRC带宽;Basic bandwidth, lower = smoother but slower response, higher = faster but noisier response", "240",
     "100", "1200", "hz", Effect::Immediately, "edit_style"},
    {14, "38", "ladrc_b0",
     "LADRC被控系统系数;LADRC Plant Coefficient (b0), Adjust based on load. Typical range: 30000 to 150000", "45000",
     "1", "2147483647", "", Effect::Immediately, "edit_style"},
    {15, "40", "torque_ffw", "转矩前馈;Higher = more feedforward during accel/decel", "150", "0", "65535", "%",
     Effect::Immediately, "edit_style"},
    {16, "42", "dynamic_bandwidth_enable",
     "LADRC动态带宽使能;Enables switching between basic and dynamic bandwidth settings", "1", "0", "1", "",
     Effect::Immediately, "switch_status"},
    {17, "44", "dynamic_bandwidth",
     "LADRC动态带宽;Dynamic bandwidth, Used during motion (typically 1.5–2x the basic bandwidth)", "400", "100", "1200",
     "hz", Effect::Immediately, "edit_style"},
    {18, "46", "fw_velocity", "弱磁介入速度;Field-weakening engagement velocity", "300", "1", "6000", "rpm",
     Effect::Immediately, "edit_style"},
    {19, "48", "fw_gain", "弱磁增益;Field-weakening gain", "5500", "1", "65535", "1/n", Effect::Immediately,
     "edit_style"},
    {20, "50", "chopper_toff", "电流控制器 慢衰减时间;Current controller slow decay time", "3", "2", "4", "",
     Effect::AfterReboot, "edit_style"},
    {21, "52", "chopper_hstrt", "电流控制器 迟滞窗口上限;Current controller hysteresis start", "2", "0", "7", "",
     Effect::AfterReboot, "edit_style"},
    {22, "54", "chopper_hend", "电流控制器 迟滞窗口下限;Current controller hysteresis end", "4", "0", "11", "",
     Effect::AfterReboot, "edit_style"},
    {23, "56", "chopper_tbl", "电流控制器 电流采样消影时间;Current controller current sampling blanking time", "2", "0",
     "3", "", Effect::AfterReboot, "edit_style"},
    {24, "58", "current_derating", "电流降额;Current derating", "0", "0", "5", "", Effect::AfterReboot, "edit_style"},
    {26, "62", "target_reached_threshold", "位置到达阈值;Position reached threshold", "-10", "-16", "16", "2^N rev",
     Effect::Immediately, "edit_style"},
    {27, "64", "target_reached_time", "位置到达驻留时间;Position reached minimum dwell time", "10", "1", "65535", "ms",
     Effect::Immediately, "edit_style"},
    {28, "66", "velocity_reached_threshold", "速度到达阈值;Velocity reached threshold", "10", "1", "6000", "rpm",
     Effect::Immediately, "edit_style"},
    {29, "68", "velocity_reached_time", "速度到达驻留时间;Velocity reached minimum dwell time", "10", "1", "65535",
     "ms", Effect::Immediately, "edit_style"},
    {30, "70", "standstill_threshold", "零速阈值;Standstill reached threshold", "2", "1", "6000", "rpm",
     Effect::Immediately, "edit_style"},
    {31, "72", "standstill_time", "零速驻留时间;Standstill reached minimum dwell time", "10", "1", "65535", "ms",
     Effect::Immediately, "edit_style"},
    {32, "74", "following_error_monitoring_enable",
     "跟随误差监视使能;Enables monitoring of position tracking deviation", "1", "0", "1", "", Effect::Immediately,
     "switch_status"},
    {33, "76", "following_error_threshold1", "跟随误差阈值1;Minimum allowable following error at zero speed", "-6",
     "-16", "16", "2^n rev", Effect::Immediately, "edit_style"},
    {34, "78", "following_error_threshold2",
     "跟随误差阈值2;Maximum allowable following error at maximum speed(velocity_limit)", "-2", "-16", "16", "2^n rev",
     Effect::Immediately, "edit_style"},
    {35, "80", "following_error_time",
     "跟随误差过大驻留时间;Minimum dwell time before a following error fault is triggered", "1000", "1", "65535", "ms",
     Effect::Immediately, "edit_style"},
    {36, "82", "stall_protect_enable", "堵转保护使能;Enables motor stall detection", "0", "0", "1", "",
     Effect::Immediately, "switch_status"},
    {37, "84", "stall_protect_velocity_threshold", "堵转保护速度阈值;Maximum speed considered for stall detection", "2",
     "1", "6000", "rpm", Effect::Immediately, "edit_style"},
    {38, "86", "stall_protect_torque_threshold", "堵转保护转矩阈值;Minimum torque indicating a stall condition", "98",
     "1", "100", "%", Effect::Immediately, "edit_style"},
    {39, "88", "stall_protect_time", "堵转保护时间;Minimum dwell time must be exceeded to trigger protection", "1000",
     "1", "65535", "ms", Effect::Immediately, "edit_style"},
    {40, "90", "limit_protect_enable", "硬限位保护使能;Enables hardware limit protection", "0", "0", "1", "",
     Effect::Immediately, "switch_status"},
    {41, "92", "limit_switch_polarity", "硬限位信号极性;Hardware limit signal polarity", "1", "0", "1", "",
     Effect::Immediately, "contact_type"},
    {42, "94", "limit_switch_swap", "硬限位交换;Hardware limit swapping", "0", "0", "1", "", Effect::Immediately,
     "switch_status"},
    {43, "96", "soft_limit_protect_enable", "软限位保护使能;Enables software limit protection", "0", "0", "1", "",
     Effect::Immediately, "switch_status"},
    {44, "98", "soft_positive_limit", "软正限位;Software limit positive position", "0", "-2147483647", "2147483647",
     "lu", Effect::Immediately, "edit_style"},
    {45, "100", "soft_negative_limit", "软负限位;Software limit negative position", "0", "-2147483647", "2147483647",
     "lu", Effect::Immediately, "edit_style"},
    {46, "102", "emergency_stop_enable", "急停功能使能;Enables emergency stop (EStop) function", "0", "0", "1", "",
     Effect::Immediately, "switch_status"},
    {48, "106", "homing_method", "零点搜索方法;Active homing method", "0", "0", "2", "", Effect::Immediately,
     "reset_type"},
    {49, "108", "homing_dir", "零点搜索方向;Active homing direction", "0", "0", "1", "", Effect::Immediately,
     "direction_control"},
    {50, "110", "homing_use_z_signal", "z信号辅助回零;Uses encoder Z-phase signal to improve active homing accuracy",
     "1", "0", "1", "", Effect::Immediately, "switch_status"},
    {51, "112", "homing_velocity1", "零点搜索速度1;Active homing velocity1", "60", "1", "6000", "rpm",
     Effect::Immediately, "edit_style"},
    {52, "114", "homing_velocity2", "零点搜索速度2;Active homing velocity2", "10", "1", "6000", "rpm",
     Effect::Immediately, "edit_style"},
    {53, "116", "homing_torque_threshold",
     "扭矩回零阈值;Torque level used to detect contact with the mechanical stop during torque homing", "98", "1", "100",
     "%", Effect::Immediately, "edit_style"},
    {54, "118", "homing_torque_time", "扭矩阈值到达驻留时间;Homing torque dwell time", "10", "1", "65535", "ms",
     Effect::Immediately, "edit_style"},
    {55, "120", "home_offset", "零点搜索完成后偏移距离;Offset from reference to logical zero", "0", "-2147483647",
     "2147483647", "lu", Effect::Immediately, "edit_style"},
    {60, "130", "jog_velocity", "JOG点动速度;Jog velocity", "60", "1", "6000", "rpm", Effect::Immediately,
     "edit_style"},
    {61, "132", "jog_increase_distance", "JOG寸动距离;Jog distance", "-2", "-16", "16", "2^n rev", Effect::Immediately,
     "edit_style"},
    {62, "134", "program_block_operation_mode", "程序块运行模式;Program block operation mode", "0", "0", "1", "",
     Effect::Immediately, "program_step_mode"},
    {63, "136", "program_block_start_step", "程序块起始步;Program block start step", "1", "1", "16", "",
     Effect::Immediately, "edit_style"},
    {64, "138", "program_block_end_step", "程序块结束步;Program block end step", "1", "1", "16", "",
     Effect::Immediately, "edit_style"},
};

// The rows in which VOR_L differs from VOR_K, in full.
constexpr ListedRow kRowsChangedL[] = {
    {9, "28", "invert_direction", "取反运动方向;Invert the motion direction", "0", "0", "1", "", Effect::NextEnableStop,
     "invert_signal"},
    {18, "46", "fw_velocity", "弱磁介入速度;Field-weakening engagement velocity", "100", "1", "6000", "rpm",
     Effect::Immediately, "edit_style"},
    {20, "50", "chopper_wc", "电流控制器 带宽;Current controller bandwidth", "1500", "1000", "4000", "hz",
     Effect::Immediately, "edit_style"},
    {21, "52", "chopper_wc_1000rpm", "电流控制器 1000RPM时的带宽;Current controller bandwidth at 1000 RPM", "2000",
     "1000", "4000", "hz", Effect::Immediately, "edit_style"},
    {22, "54", "chopper_zeta", "电流控制器 阻尼比;Current controller damping ratio", "80", "1", "100", "%",
     Effect::Immediately, "edit_style"},
    {23, "56", "chopper_tbl", "电流控制器 电流采样消影时间;Current controller current sampling blanking time", "2", "0",
     "3", "", Effect::Immediately, "edit_style"},
    {24, "58", "chopper_deadtime_comp", "电流控制器 死区时间补偿;Current controller dead-time compensation", "2", "0",
     "3", "", Effect::Immediately, "edit_style"},
    {35, "80", "following_error_time",
     "跟随误差过大驻留时间;Minimum dwell time before a following error fault is triggered", "200", "1", "65535", "ms",
     Effect::Immediately, "edit_style"},
    {39, "88", "stall_protect_time", "堵转保护时间;Minimum dwell time must be exceeded to trigger protection", "200",
     "1", "65535", "ms", Effect::Immediately, "edit_style"},
    {48, "106", "homing_method", "零点搜索方法;Active homing method", "0", "0", "1", "", Effect::Immediately,
     "reset_type"},
};

}  // namespace

void FillMotorDriverTables45(ParamCatalogue& catalogue) {
    ParamTable& tableK = TableOf(catalogue, kTypeK);
    RowKindSet& kindsK = KindsOf(catalogue, kTypeK);
    for (int row : kReservedRows) {
        CatalogueRow& cells = tableK.at(static_cast<size_t>(row));
        cells = CatalogueRow{};
        cells[PN] = std::to_string(kFirstPn + 2 * row);
        kindsK.EditorKinds.at(static_cast<size_t>(row)) = kEditStyle;
        kindsK.AccessTexts.at(static_cast<size_t>(row)) = kReadOnly;
    }
    WriteListedRows(catalogue, kTypeK, kRowsK);
    WriteProgramBlock(catalogue, kTypeK, kTableKProgramFirstRow, kTableKProgramFirstPn);
    WriteGroups(catalogue, kTypeK, kGroupsK);

    TableOf(catalogue, kTypeL) = tableK;
    KindsOf(catalogue, kTypeL) = kindsK;
    WriteListedRows(catalogue, kTypeL, kRowsChangedL);
    WriteGroups(catalogue, kTypeL, kGroupChangesL);
}
