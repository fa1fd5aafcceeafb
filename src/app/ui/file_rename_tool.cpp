/*
 * Builds the main window on the interpreter's root widget and connects its controls to the actions
 * behind them. The constructor makes the fonts first, then the widgets, then the key and selection
 * bindings, then the drop targets, because each step reads what the one before it stored in
 * members. The build functions go down the widget tree, each taking its parent's path, and leave
 * the paths needed later in w_. User actions come back through commands registered on window_,
 * whose lambdas capture this, so the object has to stay in place while they can run.
 */
#include "app/ui/file_rename_tool.hpp"

#include "about/ui/about_dialog.hpp"
#include "browse/ui/drag_select.hpp"
#include "browse/ui/file_details_window.hpp"
#include "platform/services/file_drops.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "rename/ui/rename_history.hpp"
#include "rename/services/rename_journal.hpp"
#include "ui/window_style.hpp"
#include "update/ui/update_checker.hpp"

namespace app {

namespace {

// The copyright line, kept off the window's right edge.
const std::string kOwnershipNotice = std::string(filora::kCopyright) + "    ";
constexpr const char* kSlogan = "澄序更名一键忙   文件规整看着爽";

// The numbers are part of the text, so adding or moving a tip means renumbering by hand. The panel
// takes as many entries as the array holds.
const char* const kTips[] = {
    "1. 选择文件夹",           "2. 选择文件",          "3. 按 Ctrl+M 重命名",
    "4. 按 Alt+A 查看关于",    "5. 按 Alt+U 检查更新", "6. 双击文件预览详情",
    "7. 使用全选功能批量操作", "8. 支持拖拽选择文件",  "9. 支持多种命名规则",
};

}  // namespace

// window_ is set up in the initialiser list because size_text() and the build functions scale
// through window_.px from the first lines of the body on.
FileRenameTool::FileRenameTool(tk::Interp& interp, ui::Prompts& prompts_, const Settings& settings)
    : tcl(interp), prompts(prompts_), window_(interp, root) {
    // 1. The root window is the interpreter's ".".
    version_ = kVersion;
    tcl.call({"wm", "title", root, std::string(kProductTitle) + " - " + version_});
    tcl.call({"wm", "geometry", root, size_text()});
    // Resizing by the user is off in both directions, so the size given by size_text() is the one
    // the layout has to work with.
    tcl.call({"wm", "resizable", root, 0, 0});
    ui::apply_window_icon(tcl, root);
    ui::settle_ui_font(tcl);
    // Fonts are filled in before create_widgets(), which passes them to Tk as option values; a
    // widget built earlier would get an empty font object.
    font_10 = ui::font(10);
    font_12 = ui::font(12);
    font_13 = ui::font(13);
    font_14 = ui::font(14);
    font_16 = ui::font(16);
    font_32 = ui::font(32, "bold");
    current_folder_.reset();
    selected_files_.clear();
    // Without a folder journal_ stays null, which is how the rest of the class knows that nothing
    // is recorded.
    if (settings.journal_folder) journal_ = std::make_shared<renaming::RenameJournal>(*settings.journal_folder);
    presets_file_ = settings.presets_file;
    opener_ = settings.opener;
    // Made before the menu and keys that reach it: check_updates() and the timer below dereference
    // the pointer without a test.
    update_checker_ = std::make_unique<update::UpdateChecker>(tcl, prompts, root, version_, settings.update);
    create_widgets();
    setup_bindings();
    // Has to follow create_widgets(): where tkdnd is used, setup_drop() walks the children of the
    // root that exist at that moment and asks for the parent of w_.file_tree. A widget added to
    // the window later is not registered as a drop target by that walk.
    setup_drop(settings.desktop_drop);
    center_window();
    // The start-up check waits in the event loop, 2000 ms by default, so building the window does
    // not wait for it.
    window_.after(static_cast<int>(settings.update_check_delay.count()),
                  [this] { update_checker_->check_for_updates(true); });
}

// The order matters. Dropping alive_ first lets work the reader has already posted find the window
// gone; the join then waits for the reader to end, as destroying a thread that is still joinable
// would terminate the program. If the readings were never asked for, the thread is not joinable
// and there is nothing to wait for.
FileRenameTool::~FileRenameTool() {
    alive_.reset();
    if (pinyin_reader_.joinable()) pinyin_reader_.join();
}

const update::UpdateChecker& FileRenameTool::update_checker() const { return *update_checker_; }

void FileRenameTool::run() { tcl.run(); }

// Gives a Tk geometry with no position part, so setting it changes the size alone. Where px leaves
// sizes unscaled the result is "1200x900".
std::string FileRenameTool::size_text() const {
    return std::to_string(window_.px(1200)) + "x" + std::to_string(window_.px(900));
}

void FileRenameTool::center_window() { ui::center_window(tcl, root, size_text()); }

void FileRenameTool::set_status(const std::string& text) {
    // A message that arrives when the label no longer exists is dropped; configuring a missing
    // widget would raise a Tcl error.
    if (tcl.widget_exists(w_.status_bar)) tcl.call({w_.status_bar, "configure", "-text", text});
}

void FileRenameTool::create_menu_bar() {
    const std::string menubar = ".menubar";
    const std::string help = menubar + ".help";
    tcl.call({"menu", menubar, "-font", font_12});
    tcl.call({"menu", help, "-tearoff", 0, "-font", font_10});
    const std::string edit = menubar + ".edit";
    tcl.call({"menu", edit, "-tearoff", 0, "-font", font_10});
    // Tk counts -underline from 0, so in "编辑(E)" index 3 is the E, the letter that opens the menu
    // with Alt. Changing the label means counting again; the same holds for "帮助(H)" below.
    tcl.call({menubar, "add", "cascade", "-label", "编辑(E)", "-underline", 3, "-menu", edit});
    // Index 8 is the Z in the label. The accelerator is only text drawn beside the entry: the key
    // itself works because setup_bindings() binds it.
    tcl.call({edit, "add", "command", "-label", "撤消上次重命名(Z)", "-underline", 8, "-accelerator", "Ctrl+Z",
              "-command", window_.command([this] { undo_last_rename(); }, "undo_last")});
    tcl.call({edit, "add", "command", "-label", "重命名历史…", "-command",
              window_.command([this] { show_rename_history(); }, "history")});
    tcl.call({menubar, "add", "cascade", "-label", "帮助(H)", "-underline", 3, "-menu", help});
    tcl.call({help, "add", "command", "-label", "关于(A)", "-command",
              window_.command([this] { show_about_dialog(); }, "about")});
    tcl.call({help, "add", "separator"});
    tcl.call({help, "add", "command", "-label", "检查更新(U)", "-accelerator", "Alt+U", "-command",
              window_.command([this] { check_updates(); }, "check")});
    tcl.call({root, "configure", "-menu", menubar});
}

void FileRenameTool::create_widgets() {
    create_menu_bar();
    // The theme is chosen before the styles are configured because ttk keeps style settings per
    // theme; set the other way round, the font and row height would stay with the theme that was
    // left.
    tcl.call({"ttk::style", "theme", "use", "clam"});
    // ttk does not derive the row height from the font, so it is scaled separately here; a larger
    // font_13 needs a larger value or the text is cut.
    tcl.call({"ttk::style", "configure", "Treeview", "-font", font_13, "-rowheight", window_.px(32)});
    tcl.call({"ttk::style", "configure", "Treeview.Heading", "-font", font_13});

    const std::string main = ".main";
    const std::string strip = ".status";
    tcl.call({"frame", main, "-background", ui::colour::dark});
    tcl.call({"frame", strip, "-background", ui::colour::dark, "-height", window_.px(30)});
    // The strip is packed first so that a window smaller than its content
    // (a small screen) shortens the panes, never the status line.
    tcl.call({"pack", strip, "-side", "bottom", "-fill", "x"});
    // Without this the strip would shrink or grow to fit its labels instead of keeping its own
    // height.
    tcl.call({"pack", "propagate", strip, 0});
    tcl.call({"pack", main, "-fill", "both", "-expand", 1});

    build_title_area(main);

    const std::string content = main + ".content";
    tcl.call({"frame", content, "-background", ui::colour::white, "-relief", "flat"});
    // The two-value px gives the padding above and below separately: none above, and 1 before
    // scaling below.
    tcl.call({"pack", content, "-fill", "both", "-expand", 1, "-padx", window_.px(25), "-pady", window_.px(0, 1)});
    const std::string paned = content + ".paned";
    tcl.call({"panedwindow", paned, "-orient", "horizontal", "-background", ui::colour::white, "-sashwidth", window_.px(10),
              "-sashrelief", "raised"});
    tcl.call({"pack", paned, "-fill", "both", "-expand", 1});
    const std::string left = paned + ".left";
    const std::string right = paned + ".right";
    tcl.call({"frame", left, "-background", ui::colour::panel});
    tcl.call({"frame", right, "-background", ui::colour::white});
    tcl.call({paned, "add", left, "-minsize", window_.px(350)});
    tcl.call({paned, "add", right, "-minsize", window_.px(800)});
    build_left_pane(left);
    build_right_pane(right);
    build_status_strip(strip);

    // The folder tree is filled from the event loop, half a second later at the earliest, so code
    // that runs straight after construction cannot count on its nodes.
    window_.after(500, [this] { populate_tree(); });
}

void FileRenameTool::build_title_area(const std::string& parent) {
    const std::string title = parent + ".title";
    tcl.call({"frame", title, "-background", ui::colour::dark});
    tcl.call({"pack", title, "-fill", "x", "-padx", window_.px(25), "-pady", window_.px(25)});
    tcl.call({"label", title + ".big", "-text", "澄序·批量文件重命名", "-font", font_32, "-foreground", ui::colour::white,
              "-background", ui::colour::dark});
    tcl.call({"pack", title + ".big"});
    tcl.call({"label", title + ".slogan", "-text", kSlogan, "-font", ui::font(12), "-foreground",
              ui::colour::light_text, "-background", ui::colour::dark});
    tcl.call({"pack", title + ".slogan", "-pady", window_.px(8, 0)});
}

// The dark strip at the top of a pane, with the pane's title at its left.
std::string FileRenameTool::build_pane_header(const std::string& pane, const std::string& title) {
    const std::string header = pane + ".header";
    tcl.call({"frame", header, "-background", ui::colour::dark, "-height", window_.px(50)});
    tcl.call({"pack", header, "-fill", "x", "-pady", window_.px(0, 15)});
    tcl.call({"label", header + ".title", "-text", title, "-font", font_16, "-foreground", ui::colour::white,
              "-background", ui::colour::dark});
    tcl.call({"pack", header + ".title", "-side", "left", "-padx", window_.px(20), "-pady", window_.px(12)});
    // The caller gets the strip's path so it can add to it: build_right_pane() puts the file count
    // at its right end.
    return header;
}

void FileRenameTool::build_left_pane(const std::string& pane) {
    const std::string header = build_pane_header(pane, "📂 文件夹浏览器");

    const std::string area = pane + ".treearea";
    tcl.call({"frame", area, "-background", ui::colour::panel});
    tcl.call({"pack", area, "-fill", "both", "-expand", 1, "-padx", window_.px(15), "-pady", window_.px(0, 15)});
    w_.folder_tree = area + ".tree";
    const std::string scroll = area + ".scroll";
    // Tk appends the scroll arguments to this command when the bar is moved, so it may name the
    // tree before the tree is created. The tree's -yscrollcommand below is the other half of the
    // link.
    tcl.call({"scrollbar", scroll, "-orient", "vertical", "-command", tk::Obj::list({w_.folder_tree, "yview"})});
    // Five rows is only the height asked for; packing with fill and expand stretches the tree. The
    // small request leaves room for the button and the tips, which are packed after it.
    tcl.call({"ttk::treeview", w_.folder_tree, "-show", "tree", "-height", 5, "-yscrollcommand",
              tk::Obj::list({scroll, "set"})});
    // Tk's own first column is 200 pixels wide at any DPI.
    tcl.call({w_.folder_tree, "column", "#0", "-width", window_.px(200), "-minwidth", window_.px(20)});
    tcl.call({"pack", scroll, "-side", "right", "-fill", "y"});
    tcl.call({"pack", w_.folder_tree, "-side", "left", "-fill", "both", "-expand", 1});

    const std::string buttons = pane + ".buttons";
    tcl.call({"frame", buttons, "-background", ui::colour::panel});
    tcl.call({"pack", buttons, "-fill", "x", "-padx", window_.px(15), "-pady", window_.px(0, 15)});
    ui::make_button(window_, buttons + ".browse", "📁 选择文件夹", font_14, {ui::colour::accent, nullptr, window_.px(30), window_.px(12)},
                    [this] { browse_folder(); }, "browse");
    tcl.call({"pack", buttons + ".browse", "-fill", "x", "-pady", window_.px(5)});

    const std::string tips = pane + ".tips";
    tcl.call({"frame", tips, "-height", window_.px(200)});
    tcl.call({"pack", tips, "-fill", "x", "-padx", window_.px(15), "-pady", window_.px(0, 15)});
    // Keeps the tips area at its set height however many tips there are; the rest is reached by
    // scrolling.
    tcl.call({"pack", "propagate", tips, 0});
    build_tips_panel(tips);
}

void FileRenameTool::build_tips_panel(const std::string& parent) {
    const std::string holder = parent + ".holder";
    tcl.call({"frame", holder, "-background", ui::colour::tips, "-relief", "flat"});
    tcl.call({"pack", holder, "-fill", "both", "-expand", 1});
    auto panel = ui::make_scroll_panel(window_, holder, ui::colour::tips, -1);
    w_.tips_canvas = panel.canvas;

    const std::string& inner = panel.inner;
    tcl.call({"label", inner + ".title", "-text", "💡 操作提示", "-font", font_14, "-background", ui::colour::tips});
    tcl.call({"pack", inner + ".title", "-anchor", "w", "-pady", window_.px(10, 8)});
    int i = 0;
    for (const char* tip : kTips) {
        std::string label = inner + ".tip" + std::to_string(++i);
        tcl.call({"label", label, "-text", tip, "-font", font_13, "-background", ui::colour::tips, "-foreground",
                  ui::colour::body, "-anchor", "w", "-justify", "left"});
        tcl.call({"pack", label, "-anchor", "w", "-padx", window_.px(20), "-pady", window_.px(3)});
    }

    // The window item follows the content frame's width; the canvas follows its holder's.
    auto canvas = panel.canvas;
    auto item = panel.window_item;
    // Runs whenever the content frame changes size, and measures all canvas items again so that
    // the scroll range matches the text. Without it the last tips could lie outside the range.
    auto configure_scroll_region = window_.command(
        tk::Callback([this, canvas, item](const tk::Args& args) {
            tcl.call({canvas, "configure", "-scrollregion", tcl.call({canvas, "bbox", "all"})});
            if (!args.empty()) tcl.call({canvas, "itemconfigure", item, "-width", args[0]});
        }),
        "configure_scroll_region");
    // Tk replaces %w with the frame's new width before calling, so the callback receives it as
    // args[0]. Building the script as a list keeps the command name and the width separate words.
    tcl.call({"bind", inner, "<Configure>", tk::Obj::list({configure_scroll_region, "%w"}).str()});
    auto follow_holder = window_.command(tk::Callback([this, canvas](const tk::Args& args) {
                                         if (!args.empty()) tcl.call({canvas, "configure", "-width", args[0]});
                                     }),
                                     "tips_width");
    tcl.call({"bind", holder, "<Configure>", tk::Obj::list({follow_holder, "%w"}).str()});

    // The canvas path is read from w_ at each wheel event, so w_.tips_canvas has to name the live
    // canvas.
    ui::take_application_wheel(window_, [this](int delta) {
        tcl.call({w_.tips_canvas, "yview", "scroll", ui::wheel_units(delta), "units"});
    });
}

void FileRenameTool::build_right_pane(const std::string& pane) {
    const std::string header = build_pane_header(pane, "📄 文件列表");
    w_.file_count_label = header + ".count";
    tcl.call({"label", w_.file_count_label, "-text", "0 个文件", "-font", font_14, "-foreground", ui::colour::light_text,
              "-background", ui::colour::dark});
    tcl.call({"pack", w_.file_count_label, "-side", "right", "-padx", window_.px(20)});

    const std::string area = pane + ".list";
    tcl.call({"frame", area, "-background", ui::colour::white});
    tcl.call({"pack", area, "-fill", "both", "-expand", 1, "-padx", window_.px(15), "-pady", window_.px(0, 15)});

    const std::string toolbar = area + ".toolbar";
    tcl.call({"frame", toolbar, "-background", ui::colour::panel, "-height", window_.px(50)});
    tcl.call({"pack", toolbar, "-fill", "x", "-pady", window_.px(0, 10)});
    w_.select_all_var = window_.variable("select_all", 0);
    // Tk flips the variable before it runs -command, so toggle_select_all() finds the new state in
    // it.
    tcl.call({"checkbutton", toolbar + ".all", "-text", "全选", "-variable", w_.select_all_var, "-command",
              window_.command([this] { toggle_select_all(); }, "select_all"), "-font", font_14, "-background",
              ui::colour::panel, "-cursor", "hand2"});
    tcl.call({"pack", toolbar + ".all", "-side", "left", "-padx", window_.px(20), "-pady", window_.px(12)});
    ui::make_button(window_, toolbar + ".refresh", "🔄 刷新", font_14, {ui::colour::grey_button, nullptr, window_.px(25), window_.px(8)},
                    [this] { refresh_files(); }, "refresh");
    tcl.call({"pack", toolbar + ".refresh", "-side", "right", "-padx", window_.px(20)});
    ui::make_button(window_, toolbar + ".rename", "✏️ 批量重名 (Ctrl+M)", font_14,
                    {ui::colour::green_button, nullptr, window_.px(25), window_.px(8)}, [this] { show_rename_dialog(); }, "rename");
    // Of widgets packed to the right, the first takes the edge, so this button stands to the left
    // of the refresh button.
    tcl.call({"pack", toolbar + ".rename", "-side", "right", "-padx", window_.px(15)});

    const std::string frame = area + ".frame";
    tcl.call({"frame", frame, "-background", ui::colour::white});
    tcl.call({"pack", frame, "-fill", "both", "-expand", 1});
    w_.file_tree = frame + ".tree";
    const std::string vsb = frame + ".vsb";
    const std::string hsb = frame + ".hsb";
    // These texts serve as both column identifiers and headings. The widths table below has to
    // spell them identically, as Tk raises an error for a column it does not know.
    tk::Obj columns = tk::Obj::list({"文件名", "扩展名", "大小", "修改日期", "完整路径"});
    tcl.call({"ttk::treeview", w_.file_tree, "-columns", columns, "-show", "headings", "-selectmode", "extended",
              "-height", 5});
    // Widths before scaling. They add up to 1100, more than the pane's minimum of 800, which is
    // why the table needs a horizontal scrollbar.
    const std::pair<const char*, int> widths[] = {
        {"文件名", 300}, {"扩展名", 100}, {"大小", 120}, {"修改日期", 180}, {"完整路径", 400}};
    for (const auto& [column, width] : widths) {
        tcl.call({w_.file_tree, "heading", column, "-text", column});
        tcl.call({w_.file_tree, "column", column, "-width", window_.px(width)});
    }
    setup_sort_headings();
    tcl.call({"ttk::scrollbar", vsb, "-orient", "vertical", "-command", tk::Obj::list({w_.file_tree, "yview"})});
    tcl.call({"ttk::scrollbar", hsb, "-orient", "horizontal", "-command", tk::Obj::list({w_.file_tree, "xview"})});
    tcl.call({w_.file_tree, "configure", "-yscrollcommand", tk::Obj::list({vsb, "set"}), "-xscrollcommand",
              tk::Obj::list({hsb, "set"})});
    // The scrollbars claim their edges first, so the wide table can never push them out of sight.
    tcl.call({"pack", vsb, "-side", "right", "-fill", "y"});
    tcl.call({"pack", hsb, "-side", "bottom", "-fill", "x"});
    tcl.call({"pack", w_.file_tree, "-side", "left", "-fill", "both", "-expand", 1});
}

void FileRenameTool::build_status_strip(const std::string& strip) {
    w_.status_bar = strip + ".text";
    const std::string notice = strip + ".notice";
    tcl.call({"label", w_.status_bar, "-text", "就绪 | 选择文件夹开始操作", "-anchor", "w", "-font", font_10,
              "-foreground", ui::colour::white, "-background", ui::colour::dark, "-padx", window_.px(5), "-pady", window_.px(2)});
    tcl.call({"label", notice, "-text", kOwnershipNotice, "-anchor", "e", "-font", ui::font(9), "-foreground",
              ui::colour::light_text, "-background", ui::colour::dark, "-padx", window_.px(5), "-pady", window_.px(2)});
    // Packed before the status text so it keeps its full width; a long status message is cut
    // instead.
    tcl.call({"pack", notice, "-side", "right"});
    tcl.call({"pack", w_.status_bar, "-side", "left", "-fill", "x", "-expand", 1});
}

void FileRenameTool::setup_bindings() {
    auto rename = window_.command([this] { show_rename_dialog(); }, "key_rename");
    auto about = window_.command([this] { show_about_dialog(); }, "key_about");
    auto check = window_.command([this] { check_updates(); }, "key_check");
    // Tk tells m from M, so both are bound and the shortcut also works with Caps Lock on. A
    // binding on the root also serves the widgets inside the main window, but not those in other
    // toplevels.
    for (const char* ev : {"<Control-m>", "<Control-M>"}) tcl.call({"bind", root, ev, rename});
    for (const char* ev : {"<Alt-a>", "<Alt-A>"}) tcl.call({"bind", root, ev, about});
    for (const char* ev : {"<Alt-u>", "<Alt-U>"}) tcl.call({"bind", root, ev, check});
    auto undo = window_.command([this] { undo_last_rename(); }, "key_undo");
    for (const char* ev : {"<Control-z>", "<Control-Z>"}) tcl.call({"bind", root, ev, undo});
    // Tk sends this event for selections made by code as well as by clicks, so on_folder_select()
    // also runs after show_folder_in_tree() has moved the selection.
    tcl.call({"bind", w_.folder_tree, "<<TreeviewSelect>>", window_.command([this] { on_folder_select(); }, "folder_select")});
    // Tk sends this just before the node opens, which gives on_tree_expand() the chance to fill in
    // its children first.
    tcl.call({"bind", w_.folder_tree, "<<TreeviewOpen>>", window_.command([this] { on_tree_expand(); }, "tree_open")});
    tcl.call({"bind", w_.file_tree, "<<TreeviewSelect>>", window_.command([this] { on_file_select(); }, "file_select")});
    setup_file_list_gestures();
}

// The check the user asks for, from the menu or Alt+U; the timer set in the constructor calls
// check_for_updates(true) instead.
void FileRenameTool::check_updates() { update_checker_->check_in_background(); }

}  // namespace app

namespace app {

void FileRenameTool::show_about_dialog() {
    // Nothing comes back while one is open (it is raised): that one is kept.
    if (auto dialog = about::AboutDialog::open(tcl, root)) about_dialog_ = std::move(dialog);
}

}  // namespace app
