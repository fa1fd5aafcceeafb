// The rename dialog's presets ("预设:") and the inputs they keep.
#include <algorithm>
#include <iostream>
#include <set>
#include <string>
#include <utility>

#include "platform/services/file_names.hpp"
#include "rename/ui/batch_options.hpp"
#include "rename/services/preset_file.hpp"
#include "rename/ui/rename_dialog.hpp"

namespace renaming {

namespace {

// The base rules' inputs under their names in a preset.
template <class Visitor>
void visit_base_inputs(const RenameDialog::Widgets& w, Visitor&& v) {
    // The one list of inputs for both directions: preset() walks it to read, set_preset() to
    // write, so an input added here is saved and restored alike. The keys are what stored presets
    // contain; after renaming one, older presets would no longer set that input.
    v.text("filename", w.filename_entry);
    v.text("extension", w.extension_entry);
    v.text("find", w.find_entry);
    v.text("replace", w.replace_entry);
    v.text("range", w.range_entry);
    v.text("start", w.start_entry);
    v.text("step", w.step_entry);
    v.text("digits", w.digits_entry);
    v.check("use_extension", w.extension);
    v.check("use_date", w.date);
    v.check("use_time", w.time);
    v.check("case_sensitive", w.case_sensitive);
    v.check("fullname_replace", w.fullname);
    v.check("counter", w.counter);
    v.check("advanced", w.advanced);
    v.check("as_previewed", w.as_previewed);
    v.text("conflict_digits", w.conflict_digits_entry);
    v.text("conflict_start", w.conflict_start_entry);
}

}  // namespace

// Only the rule list can be unusable; its editor names the rule and why.
void RenameDialog::show_rules_error(const std::string& text) {
    // Comes before the early return, so that a new message replaces the old one even if the rules
    // were unusable before, and an empty text reaches the list as well.
    rule_list_->show_list_error(text);
    // The buttons change only when the rules turn from usable to unusable or back; an empty text
    // means usable.
    if (rules_invalid_ == !text.empty()) return;
    rules_invalid_ = !text.empty();
    // Applying waits for rules it can use.
    for (const auto* button : {&w_.confirm_button, &w_.apply_button})
        tcl.call({*button, "configure", "-state", rules_invalid_ ? "disabled" : "normal"});
}

// Collects the inputs as they stand now, without checking them: entries as text, checks as "1" or
// "0", and the rules from the list.
RenamePreset RenameDialog::preset(std::string name) {
    struct Reader {
        RenameDialog& d;
        std::map<std::string, std::string> values;
        void text(const char* key, const std::string& widget) { values[key] = d.entry_text(widget); }
        void check(const char* key, const CheckButton& c) { values[key] = d.flag(c.variable) ? "1" : "0"; }
    } reader{*this, {}};
    visit_base_inputs(w_, reader);
    RenamePreset p{std::move(name), std::move(reader.values), rule_list_->rules()};
    // The two boxes are stored by key, not by the text they show, so a preset does not depend on
    // how a choice is worded.
    p.inputs["counter_order"] = counter_order_by_text(entry_text(w_.counter_order_box)).key;
    p.inputs["conflict_format"] = conflict_style_by_text(entry_text(w_.conflict_style_box)).key;
    return p;
}

// Overwrites the inputs but refreshes neither panel nor preview; choose_preset does both
// afterwards. An input whose key the preset lacks keeps its present value, except the conflict
// number's format, digits and start, which go back to their defaults.
void RenameDialog::set_preset(const RenamePreset& p) {
    struct Writer {
        tk::Interp& tcl;
        const std::map<std::string, std::string>& values;
        const std::string* find(const char* key) const {
            auto it = values.find(key);
            return it == values.end() ? nullptr : &it->second;
        }
        void text(const char* key, const std::string& widget) {
            if (const auto* value = find(key)) {
                // Inserting adds to what is there, so the old text has to go first.
                tcl.call({widget, "delete", 0, "end"});
                tcl.call({widget, "insert", 0, *value});
            }
        }
        void check(const char* key, const CheckButton& c) {
            // Just "1" ticks the check; another stored value clears it. Setting the variable does
            // not run the button's command.
            if (const auto* value = find(key)) tcl.set_var(c.variable, *value == "1" ? 1 : 0);
        }
    } writer{tcl, p.inputs};
    visit_base_inputs(w_, writer);
    if (auto it = p.inputs.find("counter_order"); it != p.inputs.end())
        tcl.call({w_.counter_order_box, "set", counter_order_by_key(it->second).text});
    // A preset from before the choice numbers as the dialog does by default.
    const auto style = p.inputs.find("conflict_format");
    tcl.call({w_.conflict_style_box, "set",
              conflict_style_by_key(style == p.inputs.end() ? "" : style->second).text});
    for (auto [key, field] : {std::pair{"conflict_digits", &w_.conflict_digits_entry},
                              std::pair{"conflict_start", &w_.conflict_start_entry}})
        if (p.inputs.find(key) == p.inputs.end()) {
            // The same "1" that create_batch_options starts with, so that leftovers from an
            // earlier choice do not mix with the preset.
            tcl.call({*field, "delete", 0, "end"});
            tcl.call({*field, "insert", 0, "1"});
        }
    rule_list_->set_rules(p.rules);
}

void RenameDialog::set_presets_file(platform::Path file) {
    presets_file_ = std::move(file);
    load_presets_file();
}

void RenameDialog::load_presets_file() {
    // A file that cannot be used is told of once a session; it stays as it is until a save.
    static std::set<platform::Path> reported;
    // Without a file the presets live in memory for as long as the dialog does, and store_presets
    // changes them there.
    if (!presets_file_) return;
    const platform::Path& file = *presets_file_;
    LoadedPresets loaded = load_presets(file);
    presets_ = std::move(loaded.presets);
    // The insert succeeds just the first time a path comes up, and is reached only for a damaged
    // file. Since the set is static, a second dialog on the same file stays quiet.
    if (!loaded.damage.empty() && reported.insert(file).second) {
        const std::string shown = platform::display_text(platform::path_to_text(file));
        prompts.warning(dialog, "预设",
                        loaded.too_large ? "预设文件过大（超过 16 MiB），已忽略：" + shown
                                         : "预设文件无法读取，已忽略：\n" + shown +
                                               "\n保存预设时，它将改名保留（presets.json.damaged-日期-时间）。");
    }
    fill_preset_box("");
}

// Call after each change of presets_, as the box keeps its own copy of the names. An empty
// selection leaves it blank.
void RenameDialog::fill_preset_box(const std::string& selected) {
    std::vector<tk::Obj> names;
    for (const auto& p : presets_) names.emplace_back(p.name);
    tcl.call({w_.preset_box, "configure", "-values", tk::Obj::list(names)});
    tcl.call({w_.preset_box, "set", selected});
}

void RenameDialog::save_preset() {
    if (!is_open() || applying_) return;
    const std::string current = entry_text(w_.preset_box);
    const auto name = prompts.ask_text(dialog, "保存预设", "预设名称:", current);
    // A cancelled prompt, or a name of nothing but spaces and tabs, ends the save quietly. The
    // dialog can close while a prompt is up, so is_open() is asked again after each one.
    if (!name || name->find_first_not_of(" \t") == std::string::npos || !is_open()) return;
    // Another dialog may have saved one of that name meanwhile.
    const auto named = [&](const RenamePreset& p) { return p.name == *name; };
    bool exists = std::any_of(presets_.begin(), presets_.end(), named);
    if (!exists && presets_file_) {
        const auto on_disk = load_presets(*presets_file_).presets;
        exists = std::any_of(on_disk.begin(), on_disk.end(), named);
    }
    if (exists && !prompts.ask_yes_no(dialog, "保存预设", "预设“" + *name + "”已存在，要替换它吗？")) return;
    if (!is_open()) return;
    // Read after the last question, so that it holds the inputs as they are when saved.
    const RenamePreset kept = preset(*name);
    if (!store_presets([&](std::vector<RenamePreset>& list) { put_preset(list, kept); })) return;
    fill_preset_box(*name);
}

// Applies the change to the list and returns whether it was kept. If saving throws, the error is
// shown and presets_ keeps its former contents, because the assignment is not reached; callers
// then leave the box alone.
bool RenameDialog::store_presets(const std::function<void(std::vector<RenamePreset>&)>& change) {
    try {
        // What is on disk now, changed: presets other dialogs saved stay.
        if (presets_file_) presets_ = save_presets(*presets_file_, change);
        else change(presets_);
    } catch (const std::exception& e) {
        prompts.error(dialog, "错误", std::string("无法保存预设: ") + e.what());
        return false;
    }
    return true;
}

void RenameDialog::delete_preset() {
    if (!is_open() || applying_) return;
    const std::string name = entry_text(w_.preset_box);
    const auto named = [&](const RenamePreset& p) { return p.name == name; };
    // A blank box, or a name no longer in the list, has nothing to delete, so no question is
    // asked.
    if (std::none_of(presets_.begin(), presets_.end(), named)) return;
    if (!prompts.ask_yes_no(dialog, "删除预设", "确定要删除预设“" + name + "”吗？") || !is_open()) return;
    // Erases by name rather than position, because the list handed in may come from disk and
    // differ from presets_.
    if (!store_presets([&](std::vector<RenamePreset>& list) { std::erase_if(list, named); })) return;
    fill_preset_box("");
}

void RenameDialog::choose_preset() {
    if (!is_open() || applying_) return;
    const std::string name = entry_text(w_.preset_box);
    for (const auto& p : presets_) {
        if (p.name != name) continue;
        // The order counts: set_preset may flip the "[高级规则]" variable without running its command,
        // show_advanced then makes the panel follow, and the preview is computed once from the
        // finished state.
        set_preset(p);
        show_advanced();
        update_preview();
        return;
    }
}

}  // namespace renaming
