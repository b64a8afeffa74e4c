#include "grid/table_list_ctrl_groups.h"

CTableListCtrlGroups::CTableListCtrlGroups(QWidget* parent) : CTableListCtrl(parent) {}

CTableListCtrlGroups::~CTableListCtrlGroups() = default;
