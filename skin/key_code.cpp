#include "skin/key_code.h"

#include "platform/display/virtual_keys.h"

namespace skin {

const KeyName key_names[70] = {
    {KeyCode(0), u"None"},       {KeyCode(1), u"Shift"},        {KeyCode(2), u"Ctrl"},
    {KeyCode(3), u"Alt"},        {KeyCode(4), u"Left"},         {KeyCode(5), u"Right"},
    {KeyCode(6), u"Up"},         {KeyCode(7), u"Down"},         {KeyCode(8), u"Esc"},
    {KeyCode(9), u"Enter"},      {KeyCode(10), u"Space"},       {KeyCode(11), u"Backspace"},
    {KeyCode(12), u"Del"},       {KeyCode(13), u"Insert"},      {KeyCode(14), u"Home"},
    {KeyCode(15), u"End"},       {KeyCode(16), u"PageDown"},    {KeyCode(17), u"PageUp"},
    {KeyCode(18), u"Tab"},       {KeyCode(19), u"ContextMenu"}, {KeyCode(20), u"A"},
    {KeyCode(21), u"B"},         {KeyCode(22), u"C"},           {KeyCode(23), u"D"},
    {KeyCode(24), u"E"},         {KeyCode(25), u"F"},           {KeyCode(26), u"G"},
    {KeyCode(27), u"H"},         {KeyCode(28), u"I"},           {KeyCode(29), u"J"},
    {KeyCode(30), u"K"},         {KeyCode(31), u"L"},           {KeyCode(32), u"M"},
    {KeyCode(33), u"N"},         {KeyCode(34), u"O"},           {KeyCode(35), u"P"},
    {KeyCode(36), u"Q"},         {KeyCode(37), u"R"},           {KeyCode(38), u"S"},
    {KeyCode(39), u"T"},         {KeyCode(40), u"U"},           {KeyCode(41), u"V"},
    {KeyCode(42), u"W"},         {KeyCode(43), u"X"},           {KeyCode(44), u"Y"},
    {KeyCode(45), u"Z"},         {KeyCode(46), u"0"},           {KeyCode(47), u"1"},
    {KeyCode(48), u"2"},         {KeyCode(49), u"3"},           {KeyCode(50), u"4"},
    {KeyCode(51), u"5"},         {KeyCode(52), u"6"},           {KeyCode(53), u"7"},
    {KeyCode(54), u"8"},         {KeyCode(55), u"9"},           {KeyCode(58), u"CALL_MAKE"},
    {KeyCode(59), u"CALL_END"},  {KeyCode(56), u"*"},           {KeyCode(57), u"#"},
    {KeyCode(60), u"SLIDE"},     {KeyCode(61), u"SOFT_LEFT"},   {KeyCode(62), u"SOFT_RIGHT"},
    {KeyCode(63), u"VOLUME_UP"}, {KeyCode(64), u"VOLUME_DOWN"}, {KeyCode(65), u"+"},
    {KeyCode(66), u"-"},         {KeyCode(67), u"."},           {KeyCode(68), u"/"},
    {KeyCode(0), nullptr},
};

const char16_t* key_name(KeyCode code) {
    for (const KeyName* row = key_names; row->name; ++row)
        if (row->code == code) return row->name;
    return nullptr;
}

KeyCode key_from_name(const std::u16string& name) {
    for (const KeyName* row = key_names; row->name; ++row)
        if (name == row->name) return row->code;
    return KEY_NONE;
}

KeyCode map_virtual_key(unsigned vk) {
    if (vk >= '0' && vk <= '9') return KeyCode(KEY_0 + int(vk - '0'));
    if (vk >= 0x60 && vk <= 0x69) return KeyCode(KEY_0 + int(vk - 0x60));  // the number pad
    if (vk >= 'A' && vk <= 'Z') return KeyCode(KEY_A + int(vk - 'A'));
    switch (vk) {
    case ce::VK_BACK:
    case ce::VK_ESCAPE:
        return KEY_BACKSPACE;  // the Back key
    case ce::VK_TAB:
        return KEY_TAB;
    case ce::VK_RETURN:
        return KEY_ENTER;  // the action key
    case ce::VK_SHIFT:
        return KEY_SHIFT;
    case ce::VK_CONTROL:
        return KEY_CTRL;
    case ce::VK_MENU:
        return KEY_ALT;
    case ce::VK_SPACE:
        return KEY_SPACE;
    case ce::VK_PRIOR:
        return KEY_PAGE_UP;
    case ce::VK_NEXT:
        return KEY_PAGE_DOWN;
    case ce::VK_END:
        return KEY_END;
    case ce::VK_HOME:
        return KEY_HOME;
    case ce::VK_LEFT:
        return KEY_LEFT;
    case ce::VK_UP:
        return KEY_UP;
    case ce::VK_RIGHT:
        return KEY_RIGHT;
    case ce::VK_DOWN:
        return KEY_DOWN;
    case ce::VK_INSERT:
        return KEY_INSERT;
    case ce::VK_DELETE:
        return KEY_DEL;
    case ce::VK_APPS:
        return KEY_CONTEXT_MENU;
    case ce::VK_MULTIPLY:
    case ce::VK_TSTAR:
        return KEY_STAR;
    case ce::VK_ADD:
        return KEY_PLUS;
    case ce::VK_SUBTRACT:
        return KEY_MINUS;
    case ce::VK_DECIMAL:
        return KEY_DOT;
    case ce::VK_DIVIDE:
        return KEY_SLASH;
    case ce::VK_TSOFT1:
        return KEY_SOFT_LEFT;
    case ce::VK_TSOFT2:
        return KEY_SOFT_RIGHT;
    case ce::VK_TTALK:
        return KEY_CALL_MAKE;
    case ce::VK_TEND:
        return KEY_CALL_END;
    case ce::VK_TVOLUMEUP:
        return KEY_VOLUME_UP;
    case ce::VK_TVOLUMEDOWN:
        return KEY_VOLUME_DOWN;
    case ce::VK_TPOUND:
        return KEY_POUND;
    default:
        return KEY_NONE;
    }
}

}  // namespace skin

LogStream& operator<<(LogStream& log, skin::KeyCode key) {
    if (const char16_t* name = skin::key_name(key)) log << name;
    return log;
}
