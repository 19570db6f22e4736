#include "RcWriter.h"

#include <cstdio>

namespace {

// A C string literal; bytes outside plain ASCII as three-digit octal escapes.
std::string Literal(const std::string& s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c >= 32 && c < 127 && c != '?') {
            out += (char)c;
        } else {
            char buf[8];
            snprintf(buf, sizeof(buf), "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

}  // namespace

void RcWriteSource(std::ostream& out, const std::vector<RcScript>& scripts, const std::string& functionName)
{
    out << "// Made by the resource compiler from the resource scripts; do not edit.\n"
        << "#include \"platform/ui/Resources.h\"\n\nnamespace {\n";
    for (size_t s = 0; s < scripts.size(); ++s) {
        const RcScript& sc = scripts[s];
        const std::string p = "s" + std::to_string(s) + "_";
        for (size_t d = 0; d < sc.dialogs.size(); ++d) {
            const RcDialog& dlg = sc.dialogs[d];
            out << "const UiDialogItemRes " << p << "items" << d << "[] = {\n";
            for (const RcControl& c : dlg.controls)
                out << "    {" << Literal(c.className) << ", " << Literal(c.text) << ", " << c.id << ", " << c.x << ", "
                    << c.y << ", " << c.cx << ", " << c.cy << ", 0x" << std::hex << c.style << "u, 0x" << c.exStyle
                    << std::dec << "u},\n";
            if (dlg.controls.empty())
                out << "    {\"\", \"\", 0, 0, 0, 0, 0, 0u, 0u},\n";
            out << "};\n";
        }
        out << "const UiDialogRes " << p << "dialogs[] = {\n";
        for (size_t d = 0; d < sc.dialogs.size(); ++d) {
            const RcDialog& dlg = sc.dialogs[d];
            out << "    {" << dlg.id << ", " << dlg.x << ", " << dlg.y << ", " << dlg.cx << ", " << dlg.cy << ", 0x"
                << std::hex << dlg.style << "u, 0x" << dlg.exStyle << std::dec << "u, " << Literal(dlg.caption) << ", "
                << Literal(dlg.fontFace) << ", " << dlg.fontSize << ", " << dlg.menuId << ", " << p << "items" << d
                << ", " << dlg.controls.size() << "},\n";
        }
        out << "    {0, 0, 0, 0, 0, 0u, 0u, \"\", \"\", 0, 0, nullptr, 0},\n};\n";

        for (size_t m = 0; m < sc.menus.size(); ++m) {
            out << "const UiMenuItemRes " << p << "menu" << m << "[] = {\n";
            for (const RcMenuItem& it : sc.menus[m].items)
                out << "    {" << it.depth << ", 0x" << std::hex << it.flags << std::dec << "u, " << it.id << ", "
                    << Literal(it.text) << "},\n";
            out << "    {0, 0u, 0, \"\"},\n};\n";
        }
        out << "const UiMenuRes " << p << "menus[] = {\n";
        for (size_t m = 0; m < sc.menus.size(); ++m)
            out << "    {" << sc.menus[m].id << ", " << p << "menu" << m << ", " << sc.menus[m].items.size() << "},\n";
        out << "    {0, nullptr, 0},\n};\n";

        out << "const UiStringRes " << p << "strings[] = {\n";
        for (const auto& str : sc.strings)
            out << "    {" << str.first << ", " << Literal(str.second) << "},\n";
        out << "    {0, \"\"},\n};\n";

        for (size_t a = 0; a < sc.accelerators.size(); ++a) {
            out << "const UiAccelRes " << p << "accel" << a << "[] = {\n";
            for (const RcAccel& e : sc.accelerators[a].entries)
                out << "    {" << (int)e.fVirt << ", " << e.key << ", " << e.cmd << "},\n";
            out << "    {0, 0, 0},\n};\n";
        }
        out << "const UiAccelTableRes " << p << "accels[] = {\n";
        for (size_t a = 0; a < sc.accelerators.size(); ++a)
            out << "    {" << sc.accelerators[a].id << ", " << p << "accel" << a << ", "
                << sc.accelerators[a].entries.size() << "},\n";
        out << "    {0, nullptr, 0},\n};\n";

        for (size_t i = 0; i < sc.images.size(); ++i) {
            out << "const unsigned char " << p << "image" << i << "[] = {";
            const auto& bytes = sc.images[i].bytes;
            for (size_t b = 0; b < bytes.size(); ++b)
                out << (b % 24 == 0 ? "\n    " : "") << (int)bytes[b] << ",";
            out << "0\n};\n";
        }
        out << "const UiImageRes " << p << "images[] = {\n";
        for (size_t i = 0; i < sc.images.size(); ++i)
            out << "    {" << sc.images[i].id << ", " << sc.images[i].kind << ", " << p << "image" << i << ", "
                << sc.images[i].bytes.size() << ", " << sc.images[i].hotX << ", " << sc.images[i].hotY << "},\n";
        out << "    {0, 0, nullptr, 0, 0, 0},\n};\n";

        for (size_t t = 0; t < sc.toolbars.size(); ++t) {
            out << "const int " << p << "toolbar" << t << "[] = {";
            for (int b : sc.toolbars[t].buttons)
                out << b << ", ";
            out << "0};\n";
        }
        out << "const UiToolbarRes " << p << "toolbars[] = {\n";
        for (size_t t = 0; t < sc.toolbars.size(); ++t)
            out << "    {" << sc.toolbars[t].id << ", " << sc.toolbars[t].cx << ", " << sc.toolbars[t].cy << ", " << p
                << "toolbar" << t << ", " << sc.toolbars[t].buttons.size() << "},\n";
        out << "    {0, 0, 0, nullptr, 0},\n};\n";

        out << "const UiResourceTable " << p << "table = {" << sc.language << ", " << p << "dialogs, "
            << sc.dialogs.size() << ", " << p << "menus, " << sc.menus.size() << ", " << p << "strings, "
            << sc.strings.size() << ", " << p << "accels, " << sc.accelerators.size() << ", " << p << "images, "
            << sc.images.size() << ", " << p << "toolbars, " << sc.toolbars.size() << "};\n\n";
    }
    out << "}  // namespace\n\nvoid " << functionName << "()\n{\n";
    for (size_t s = 0; s < scripts.size(); ++s)
        out << "    UiRegisterResourceTable(&s" << s << "_table);\n";
    out << "}\n";
}
