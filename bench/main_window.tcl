# The floor for start-up: the tool's main window written as a plain wish
# script, with the same widgets, fonts, texts, icon, tips and tree root,
# built the way a Tcl programmer would build it. Nothing behind the widgets.
#
#   wish bench/main_window.tcl

set here [file dirname [file normalize [info script]]]
set version v1.0.7
set F 微软雅黑
set dark #2c3e50

wm title . "澄序·批量文件重命名工具 - $version"
wm geometry . 1200x900
wm resizable . 0 0
catch {
    image create photo icon -file [file join $here .. resources filora.png]
    wm iconphoto . icon
}

# Menu bar.
menu .menubar -font [list $F 12]
menu .menubar.help -tearoff 0 -font [list $F 10]
.menubar add cascade -label 帮助(H) -underline 3 -menu .menubar.help
.menubar.help add command -label 关于(A) -command {}
.menubar.help add separator
.menubar.help add command -label 检查更新(U) -accelerator Alt+U -command {}
. configure -menu .menubar

ttk::style theme use clam
ttk::style configure Treeview -font [list $F 13] -rowheight 32
ttk::style configure Treeview.Heading -font [list $F 13]

frame .main -background $dark
frame .status -background $dark -height 30
pack .status -side bottom -fill x
pack propagate .status 0
pack .main -fill both -expand 1

# Title area.
frame .main.title -background $dark
pack .main.title -fill x -padx 25 -pady 25
label .main.title.big -text 澄序·批量文件重命名 -font [list $F 32 bold] -foreground white -background $dark
pack .main.title.big
label .main.title.slogan -text "澄序更名一键忙   文件规整看着爽" -font [list $F 12] -foreground #bdc3c7 -background $dark
pack .main.title.slogan -pady {8 0}

frame .main.content -background white -relief flat
pack .main.content -fill both -expand 1 -padx 25 -pady {0 1}
set p .main.content.paned
panedwindow $p -orient horizontal -background white -sashwidth 10 -sashrelief raised
pack $p -fill both -expand 1
frame $p.left -background #f8f9fa
frame $p.right -background white
$p add $p.left -minsize 350
$p add $p.right -minsize 800

proc header {pane title} {
    global F dark
    frame $pane.header -background $dark -height 50
    pack $pane.header -fill x -pady {0 15}
    label $pane.header.title -text $title -font [list $F 16] -foreground white -background $dark
    pack $pane.header.title -side left -padx 20 -pady 12
}

# Left pane: folder tree, button, tips.
set l $p.left
header $l "📂 文件夹浏览器"
frame $l.treearea -background #f8f9fa
pack $l.treearea -fill both -expand 1 -padx 15 -pady {0 15}
scrollbar $l.treearea.scroll -orient vertical -command [list $l.treearea.tree yview]
ttk::treeview $l.treearea.tree -show tree -height 5 -yscrollcommand [list $l.treearea.scroll set]
pack $l.treearea.scroll -side right -fill y
pack $l.treearea.tree -side left -fill both -expand 1
frame $l.buttons -background #f8f9fa
pack $l.buttons -fill x -padx 15 -pady {0 15}
button $l.buttons.browse -text "📁 选择文件夹" -font [list $F 14] -foreground white -background #3498db \
    -activebackground #3498db -activeforeground white -padx 30 -pady 12 -cursor hand2 -relief raised -command {}
pack $l.buttons.browse -fill x -pady 5

frame $l.tips -height 200
pack $l.tips -fill x -padx 15 -pady {0 15}
pack propagate $l.tips 0
set h $l.tips.holder
frame $h -background #ecf0f1 -relief flat
pack $h -fill both -expand 1
canvas $h.canvas -background #ecf0f1 -highlightthickness 0
scrollbar $h.scrollbar -orient vertical -command [list $h.canvas yview]
$h.canvas configure -yscrollcommand [list $h.scrollbar set]
pack $h.scrollbar -side right -fill y
pack $h.canvas -side left -fill both -expand 1
set inner $h.canvas.inner
frame $inner -background #ecf0f1
set item [$h.canvas create window 0 0 -window $inner -anchor nw -width [winfo reqwidth $h.canvas]]
label $inner.title -text "💡 操作提示" -font [list $F 14] -background #ecf0f1
pack $inner.title -anchor w -pady {10 8}
set i 0
foreach tip {
    "1. 选择文件夹" "2. 选择文件" "3. 按 Ctrl+M 重命名" "4. 按 Alt+A 查看关于" "5. 按 Alt+U 检查更新"
    "6. 双击文件预览详情" "7. 使用全选功能批量操作" "8. 支持拖拽选择文件" "9. 支持多种命名规则"
} {
    label $inner.tip[incr i] -text $tip -font [list $F 13] -background #ecf0f1 -foreground #555 \
        -anchor w -justify left
    pack $inner.tip$i -anchor w -padx 20 -pady 3
}
bind $inner <Configure> [list apply {{c item w} {
    $c configure -scrollregion [$c bbox all]
    $c itemconfigure $item -width $w
}} $h.canvas $item %w]
bind $h <Configure> [list $h.canvas configure -width %w]
bind all <MouseWheel> [list apply {{c d} { $c yview scroll [expr {-$d / 120}] units }} $h.canvas %D]
bind all <Button-4> [list $h.canvas yview scroll -1 units]
bind all <Button-5> [list $h.canvas yview scroll 1 units]

# Right pane: header with the count, toolbar, file list.
set r $p.right
header $r "📄 文件列表"
label $r.header.count -text "0 个文件" -font [list $F 14] -foreground #bdc3c7 -background $dark
pack $r.header.count -side right -padx 20
frame $r.list -background white
pack $r.list -fill both -expand 1 -padx 15 -pady {0 15}
set t $r.list.toolbar
frame $t -background #f8f9fa -height 50
pack $t -fill x -pady {0 10}
set select_all 0
checkbutton $t.all -text 全选 -variable select_all -command {} -font [list $F 14] -background #f8f9fa -cursor hand2
pack $t.all -side left -padx 20 -pady 12
button $t.refresh -text "🔄 刷新" -font [list $F 14] -foreground white -background #95a5a6 \
    -activebackground #95a5a6 -activeforeground white -padx 25 -pady 8 -cursor hand2 -relief raised -command {}
pack $t.refresh -side right -padx 20
button $t.rename -text "✏️ 批量重名 (Ctrl+M)" -font [list $F 14] -foreground white -background #2ecc71 \
    -activebackground #2ecc71 -activeforeground white -padx 25 -pady 8 -cursor hand2 -relief raised -command {}
pack $t.rename -side right -padx 15
set f $r.list.frame
frame $f -background white
pack $f -fill both -expand 1
set columns {文件名 扩展名 大小 修改日期 完整路径}
ttk::treeview $f.tree -columns $columns -show headings -selectmode extended -height 5
foreach c $columns w {300 100 120 180 400} {
    $f.tree heading $c -text $c
    $f.tree column $c -width $w
}
ttk::scrollbar $f.vsb -orient vertical -command [list $f.tree yview]
ttk::scrollbar $f.hsb -orient horizontal -command [list $f.tree xview]
$f.tree configure -yscrollcommand [list $f.vsb set] -xscrollcommand [list $f.hsb set]
pack $f.vsb -side right -fill y
pack $f.hsb -side bottom -fill x
pack $f.tree -side left -fill both -expand 1

# Status strip.
label .status.text -text "就绪 | 选择文件夹开始操作" -anchor w -font [list $F 10] -foreground white \
    -background $dark -padx 5 -pady 2
label .status.notice -text "© 2026 澄序工作室 版权所有    " -anchor e -font [list $F 9] -foreground #bdc3c7 \
    -background $dark -padx 5 -pady 2
pack .status.notice -side right
pack .status.text -side left -fill x -expand 1

foreach ev {<Control-m> <Control-M> <Alt-a> <Alt-A> <Alt-u> <Alt-U>} { bind . $ev {} }

# Centred on the screen.
update idletasks
set x [expr {[winfo screenwidth .] / 2 - 600}]
set y [expr {[winfo screenheight .] / 2 - 450}]
wm geometry . 1200x900+$x+$y

# The tree root, half a second after start, as the tool gives it.
after 500 {
    set tree .main.content.paned.left.treearea.tree
    $tree insert {} end -id computer -text 此电脑 -values Computer -open 0
    $tree insert computer end -text 加载中...
}
