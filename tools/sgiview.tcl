# sgiview: a window that shows SGI pictures.  See the usage below or --help.
# Plain Tk and the pixolt::sgi package: the picture over a checkerboard
# where it is transparent, zoom, the header beside it, thumbnails of a
# folder's SGI files, and a new look whenever a file or folder changes.
#
# The window shows a photo of its own size, filled from the picture at the
# zoom and scroll position (Tk's copy with -zoom or -subsample), over a
# checkerboard tiled from one small tile: zooming and scrolling cost what
# the window holds, never what the zoomed picture would.

namespace eval sgiview {
    variable usage "usage: sgiview \[-geometry WxH+X+Y\] \[-display DISPLAY\] \[FILE|FOLDER\]..."
    variable help "$usage

Shows SGI pictures (.sgi .rgb .rgba .bw) over a checkerboard where they are
transparent, with their header beside them: at 1:1, or fitted to the window
when larger than the screen.  A folder shows a strip of thumbnails of every
SGI file in it, made after the first picture is shown; click one to see it.
The picture is read again whenever its file changes on disk, and a folder
again when files come into it.  A damaged file shows the rows that could be
read and says what is wrong in the status line.

Keys: + or = zooms in (up to 32:1), - zooms out (down to what fits), f fits
the picture to the window, 0 or 1 shows 1:1; the mouse wheel zooms about the
pointer; drag with the first button, the arrow keys or the scrollbars to
scroll; Page Down and Page Up (or the thumbnails) go through the files, Home
and End to the first and the last; q quits.

Tk's own options (-geometry, -display, -name, -sync, -colormap, -visual,
-use) go to Tk, as for wish; any other argument, after -- every one, is a
file or folder."
    variable zoom 1          ;# n > 0: n screen pixels a pixel; n < 0: one in -n pixels
    variable maxZoom 32
    variable files {}        ;# the files the window goes through
    variable folders {}      ;# the folders they came from, and when each was read
    variable current ""      ;# the file shown
    variable stamp ""        ;# its size and time when it was read
    variable pollMs 1000
    variable thumbSize 96
    variable extensions {.sgi .rgb .rgba .bw .int .inta}
    variable frames {}       ;# file -> the canvas tag of its thumbnail's frame
    variable thumbs {}       ;# file -> its thumbnail's photo
    variable pending {}      ;# files whose thumbnails are still to be made
    variable rendering 0     ;# a redraw of the view is scheduled
    variable origin {0 0}    ;# where the zoomed picture's top-left lies on the canvas
    variable tagCount 0      ;# thumbnails made, each tagged file<n>
}

source [file join [file dirname [info script]] sgiheader.tcl]

# What the header says, in the report's own words, or an error.
proc sgiview::header {path} {
    set fields [sgiheader::ofFile $path]
    dict with fields {
        return [list "Size in pixel" "$xsize x $ysize" "No. of channels" $zsize "Bytes per value" $bpv \
            Compression [expr {$storage == 1 ? "RLE" : "none"}] Name $name "Byte order" $order]
    }
}

# Why an SGI file cannot be read at all, as sgiconvert -info says it, or
# "" (also for a file that is not SGI, whose reason Tk gives).
proc sgiview::problem {path} {
    if {[catch {sgiheader::examineFile $path} examined]} { return "" }
    return [dict get $examined problem]
}

proc sgiview::isSgi {path} { return [sgiheader::isSgi $path] }

# Every SGI file of a folder, by name: the known extensions, or the magic.
proc sgiview::folderFiles {dir} {
    set out {}
    foreach path [lsort -dictionary [glob -nocomplain -types f -directory $dir *]] {
        variable extensions
        if {[string tolower [file extension $path]] in $extensions || [isSgi $path]} { lappend out $path }
    }
    return $out
}

proc sgiview::status {text} { .status configure -text $text }

proc sgiview::build {} {
    variable thumbSize
    wm title . sgiview
    ttk::frame .strip
    canvas .strip.c -height [expr {$thumbSize + 24}] -xscrollcommand {.strip.x set} -highlightthickness 0
    ttk::scrollbar .strip.x -orient horizontal -command {.strip.c xview}
    pack .strip.c -fill x
    pack .strip.x -fill x
    ttk::frame .main
    canvas .main.view -width 640 -height 480 -background #202020 -highlightthickness 0 \
        -xscrollcommand {sgiview::scrolled .main.x} -yscrollcommand {sgiview::scrolled .main.y} \
        -xscrollincrement 1 -yscrollincrement 1
    ttk::scrollbar .main.x -orient horizontal -command {.main.view xview}
    ttk::scrollbar .main.y -orient vertical -command {.main.view yview}
    text .main.info -width 34 -height 10 -borderwidth 0 -background [. cget -background] -font TkFixedFont
    grid .main.view .main.y .main.info -sticky news
    grid .main.x x x -sticky ew
    grid columnconfigure .main 0 -weight 1
    grid rowconfigure .main 0 -weight 1
    # A long message is cut at the window's edge, never widening the window.
    ttk::label .status -anchor w -width 1
    pack .strip -side top -fill x
    pack .status -side bottom -fill x
    pack .main -side top -fill both -expand 1
    image create photo sgiviewPicture
    image create photo sgiviewShown
    image create photo sgiviewChecker
    makeTile
    .main.view create image 0 0 -anchor nw -image sgiviewChecker -tags checker
    .main.view create image 0 0 -anchor nw -image sgiviewShown -tags picture
    bindKeys
    # A new size centres the picture anew.
    bind .main.view <Configure> sgiview::relayout
}

proc sgiview::bindKeys {} {
    foreach key {plus equal KP_Add} { bind . <Key-$key> {sgiview::zoomBy 1} }
    foreach key {minus KP_Subtract} { bind . <Key-$key> {sgiview::zoomBy -1} }
    foreach key {0 1} { bind . <Key-$key> {sgiview::setZoom 1} }
    bind . <Key-f> sgiview::fit
    bind . <Key-Next> {sgiview::step 1}
    bind . <Key-Prior> {sgiview::step -1}
    bind . <Key-Home> {sgiview::stepTo 0}
    bind . <Key-End> {sgiview::stepTo end}
    bind . <Key-Right> {.main.view xview scroll 32 units}
    bind . <Key-Left> {.main.view xview scroll -32 units}
    bind . <Key-Down> {.main.view yview scroll 32 units}
    bind . <Key-Up> {.main.view yview scroll -32 units}
    bind . <Key-q> exit
    bind .main.view <MouseWheel> {sgiview::zoomBy [expr {%D > 0 ? 1 : -1}] %x %y}
    bind .main.view <Button-4> {sgiview::zoomBy 1 %x %y}
    bind .main.view <Button-5> {sgiview::zoomBy -1 %x %y}
    bind .main.view <ButtonPress-1> {.main.view scan mark %x %y}
    bind .main.view <B1-Motion> {.main.view scan dragto %x %y 1}
}

# The checkerboard's tile: 8-pixel squares, dark at the top left.
proc sgiview::makeTile {} {
    image create photo sgiviewTile -width 16 -height 16
    sgiviewTile put #999999 -to 0 0 16 16
    sgiviewTile put #666666 -to 0 0 8 8
    sgiviewTile put #666666 -to 8 8 16 16
}

# A photo of no pixels that grows to what is put into it: a photo keeps its
# size when blanked, and a smaller picture would sit in the old one's frame.
proc sgiview::emptyPhoto {photo} {
    $photo configure -width 1 -height 1
    $photo configure -width 0 -height 0
    $photo blank
}

# The zoomed picture's size, as Tk's copy makes it: w times the zoom, or w
# over the subsample rounded up.
proc sgiview::zoomedSize {} {
    variable zoom
    set w [image width sgiviewPicture]
    set h [image height sgiviewPicture]
    if {$zoom > 0} { return [list [expr {$w * $zoom}] [expr {$h * $zoom}]] }
    set s [expr {-$zoom}]
    return [list [expr {($w + $s - 1) / $s}] [expr {($h + $s - 1) / $s}]]
}

# The view's size: as the window has it, or as asked for until it is mapped.
proc sgiview::viewSize {} {
    set w [winfo width .main.view]
    set h [winfo height .main.view]
    if {$w <= 1 || $h <= 1} {
        set w [winfo reqwidth .main.view]
        set h [winfo reqheight .main.view]
    }
    return [list [expr {max($w, 1)}] [expr {max($h, 1)}]]
}

# The canvas holds the zoomed picture's place only: its scroll region, with
# a picture smaller than the view centred in it.
proc sgiview::layout {} {
    variable origin
    lassign [zoomedSize] w h
    lassign [viewSize] vw vh
    set origin [list [expr {max(0, ($vw - $w) / 2)}] [expr {max(0, ($vh - $h) / 2)}]]
    .main.view configure -scrollregion [list 0 0 [expr {max($w, $vw)}] [expr {max($h, $vh)}]]
}

proc sgiview::relayout {} {
    layout
    scheduleRender
}

proc sgiview::scrolled {bar first last} {
    $bar set $first $last
    scheduleRender
}

proc sgiview::scheduleRender {} {
    variable rendering
    if {$rendering} return
    set rendering 1
    after idle sgiview::render
}

# Fills the view's photo with the part of the zoomed picture in sight, and
# the checkerboard under it.
proc sgiview::render {} {
    variable rendering 0
    variable zoom
    variable origin
    lassign [zoomedSize] w h
    lassign [viewSize] vw vh
    lassign $origin ox oy
    # The view's rectangle in the zoomed picture's pixels, cut to the picture.
    set x0 [expr {max(0, int([.main.view canvasx 0]) - $ox)}]
    set y0 [expr {max(0, int([.main.view canvasy 0]) - $oy)}]
    set x1 [expr {min($w, int([.main.view canvasx 0]) - $ox + $vw)}]
    set y1 [expr {min($h, int([.main.view canvasy 0]) - $oy + $vh)}]
    emptyPhoto sgiviewShown
    emptyPhoto sgiviewChecker
    if {$x1 <= $x0 || $y1 <= $y0} return
    if {$zoom > 0} {
        # Whole zoomed pixels: from the source pixel the view starts in.
        set sx0 [expr {$x0 / $zoom}]
        set sy0 [expr {$y0 / $zoom}]
        set sx1 [expr {($x1 + $zoom - 1) / $zoom}]
        set sy1 [expr {($y1 + $zoom - 1) / $zoom}]
        sgiviewShown copy sgiviewPicture -from $sx0 $sy0 $sx1 $sy1 -zoom $zoom
        set at [list [expr {$ox + $sx0 * $zoom}] [expr {$oy + $sy0 * $zoom}]]
    } else {
        set s [expr {-$zoom}]
        set pw [image width sgiviewPicture]
        set ph [image height sgiviewPicture]
        sgiviewShown copy sgiviewPicture -from [expr {$x0 * $s}] [expr {$y0 * $s}] \
            [expr {min($pw, $x1 * $s)}] [expr {min($ph, $y1 * $s)}] -subsample $s
        set at [list [expr {$ox + $x0}] [expr {$oy + $y0}]]
    }
    sgiviewChecker copy sgiviewTile -to 0 0 [image width sgiviewShown] [image height sgiviewShown]
    .main.view coords picture {*}$at
    .main.view coords checker {*}$at
}

# Zooms to a level, keeping the picture's point at view position (vx, vy)
# where it is (the view's centre when not given).
proc sgiview::setZoom {z {vx ""} {vy ""}} {
    variable zoom
    variable origin
    lassign [viewSize] vw vh
    if {$vx eq ""} { set vx [expr {$vw / 2}] }
    if {$vy eq ""} { set vy [expr {$vh / 2}] }
    # The point in the picture's own pixels, before.
    lassign $origin ox oy
    set old [scale $zoom]
    set px [expr {([.main.view canvasx $vx] - $ox) / $old}]
    set py [expr {([.main.view canvasy $vy] - $oy) / $old}]
    set zoom $z
    layout
    lassign $origin ox oy
    set new [scale $zoom]
    lassign [zoomedSize] w h
    scrollTo [expr {$ox + $px * $new - $vx}] [expr {$oy + $py * $new - $vy}] $w $h
    updateInfo
    scheduleRender
}

# Screen pixels per picture pixel at a zoom level.
proc sgiview::scale {z} { return [expr {$z > 0 ? double($z) : 1.0 / -$z}] }

proc sgiview::scrollTo {left top w h} {
    lassign [viewSize] vw vh
    set sw [expr {max($w, $vw)}]
    set sh [expr {max($h, $vh)}]
    .main.view xview moveto [expr {max(0.0, min(double($left), $sw - $vw)) / $sw}]
    .main.view yview moveto [expr {max(0.0, min(double($top), $sh - $vh)) / $sh}]
}

# The smallest zoom worth having: the whole picture in sight, at most 1:1.
proc sgiview::fitZoom {} {
    lassign [viewSize] vw vh
    set w [expr {max([image width sgiviewPicture], 1)}]
    set h [expr {max([image height sgiviewPicture], 1)}]
    set z [expr {min($vw / $w, $vh / $h)}]
    if {$z >= 1} { return [expr {min($z, $::sgiview::maxZoom)}] }
    return [expr {-max(($w + $vw - 1) / $vw, ($h + $vh - 1) / $vh)}]
}

proc sgiview::fit {} { setZoom [fitZoom] }

# Zoom levels go ... 1/3 1/2 1 2 3 ... up to 32:1, and down to the fit or 1:1.
proc sgiview::zoomBy {step {vx ""} {vy ""}} {
    variable zoom
    variable maxZoom
    set level [expr {$zoom > 0 ? $zoom - 1 : $zoom + 1}]
    incr level $step
    set z [expr {$level >= 0 ? $level + 1 : $level - 1}]
    set lowest [expr {min([fitZoom], 1)}]
    if {$z > $maxZoom || ([scale $z] < [scale $lowest] && $step < 0)} return
    setZoom $z $vx $vy
}

proc sgiview::updateInfo {} {
    variable current
    variable zoom
    .main.info configure -state normal
    .main.info delete 1.0 end
    if {$current ne ""} {
        .main.info insert end "[file tail $current]\n\n"
        if {![catch {header $current} fields]} {
            foreach {label value} $fields { .main.info insert end [format "%-16s %s\n" $label: $value] }
        }
        .main.info insert end [format "\n%-16s %s\n" Zoom: [expr {$zoom > 0 ? "$zoom:1" : "1:[expr {-$zoom}]"}]]
    }
    .main.info configure -state disabled
}

proc sgiview::stampOf {path} {
    if {[catch {list [file size $path] [file mtime $path]} stamp]} { return "" }
    return $stamp
}

# The window sized to the first picture, up to the screen's size (a
# -geometry given to Tk stands).
proc sgiview::sizeWindow {} {
    set w [image width sgiviewPicture]
    set h [image height sgiviewPicture]
    set sw [expr {[winfo screenwidth .] - 360}]
    set sh [expr {[winfo screenheight .] - 240}]
    .main.view configure -width [expr {max(320, min($w, $sw))}] -height [expr {max(240, min($h, $sh))}]
    update idletasks
}

# Reads the file into the picture, blank first so that alpha does not
# composite over what was there; a damaged file keeps the rows it gave.
proc sgiview::show {path {first 0}} {
    variable current
    variable zoom
    set again [expr {$path eq $current}]
    set current $path
    variable stamp [stampOf $path]
    wm title . "sgiview: [file tail $path]"
    emptyPhoto sgiviewPicture
    if {[catch {sgiviewPicture read $path -format sgi} message options]} {
        # The format names a damaged row itself; a file it does not take
        # at all Tk calls unrecognised, where the header says why.
        set problem [expr {[lindex [dict get $options -errorcode] 0] eq "PIXOLT" ? "" : [problem $path]}]
        status [expr {$problem eq "" ? $message : "[file tail $path]: cannot be read: $problem"}]
    } else {
        status "[file tail $path]: [image width sgiviewPicture] x [image height sgiviewPicture]"
    }
    if {$first} { sizeWindow }
    if {$again} {
        # A reload keeps the zoom and the place, and redraws its thumbnail.
        layout
        updateInfo
        scheduleRender
        queueThumbnail $path
    } else {
        # A picture larger than the view comes fitted to it, else at 1:1.
        setZoom [expr {[fitZoom] < 1 ? [fitZoom] : 1}] 0 0
    }
    markThumbnail
}

proc sgiview::step {by} {
    variable files
    variable current
    if {![llength $files]} return
    set i [lsearch -exact $files $current]
    show [lindex $files [expr {($i + $by) % [llength $files]}]]
}

proc sgiview::stepTo {index} {
    variable files
    if {[llength $files]} { show [lindex $files $index] }
}

# Looks again when the file shown has changed on disk, and at each folder
# whose time has changed, for files that came into it.
proc sgiview::poll {} {
    variable current
    variable stamp
    variable pollMs
    if {$current ne "" && [stampOf $current] ne $stamp} { show $current }
    rescanFolders
    after $pollMs sgiview::poll
}

# A folder's new files join the strip, its files that went leave it.
proc sgiview::rescanFolders {} {
    variable folders
    variable files
    dict for {dir seen} $folders {
        if {[catch {file mtime $dir} now] || $now == $seen} continue
        dict set folders $dir $now
        set there [folderFiles $dir]
        foreach path $files {
            if {[file dirname $path] eq $dir && $path ni $there} { removeFile $path }
        }
        foreach path $there {
            if {$path ni $files} {
                lappend files $path
                addThumbnail $path
            }
        }
    }
}

# A file that is gone: its thumbnail leaves the strip, the ones after it
# move up, and if it was shown the next one is shown.
proc sgiview::removeFile {path} {
    variable files
    variable frames
    variable thumbs
    variable current
    variable pending
    set i [lsearch -exact $files $path]
    set files [lreplace $files $i $i]
    set pending [lsearch -all -inline -not -exact $pending $path]
    set tag [itemsTag $path]
    .strip.c delete $tag
    image delete [dict get $thumbs $path]
    dict unset frames $path
    dict unset thumbs $path
    placeThumbnails
    if {$path eq $current} {
        if {[llength $files]} {
            show [lindex $files [expr {min($i, [llength $files] - 1)}]]
        } else {
            set current ""
            emptyPhoto sgiviewPicture
            updateInfo
            scheduleRender
            status "[file tail $path] is gone"
        }
    }
}

# A strip of thumbnails, one a file, each a click away: places first, the
# pictures made afterwards from the event loop, one at a time, so that the
# window answers while they come.
proc sgiview::thumbnails {} {
    variable files
    variable thumbSize
    variable frames {}
    variable thumbs
    variable pending {}
    dict for {path thumb} $thumbs { image delete $thumb }
    set thumbs {}
    .strip.c delete all
    foreach path $files { addThumbnail $path }
}

proc sgiview::addThumbnail {path} {
    variable thumbSize
    variable frames
    variable thumbs
    variable tagCount
    set thumb [image create photo]
    dict set thumbs $path $thumb
    # The thumbnail, its name and its frame share a tag: a click on any shows the file.
    set tag file[incr tagCount]
    .strip.c create image [expr {$thumbSize / 2}] 4 -anchor n -image $thumb -tags [list thumb $tag]
    .strip.c create text [expr {$thumbSize / 2}] [expr {$thumbSize + 8}] -anchor n \
        -text [label [file tail $path]] -font TkSmallCaptionFont -tags $tag
    .strip.c create rectangle 0 2 $thumbSize [expr {$thumbSize + 6}] -outline "" -tags [list frame $tag frame$tag]
    .strip.c bind $tag <Button-1> [list sgiview::show $path]
    dict set frames $path frame$tag
    placeThumbnails
    queueThumbnail $path
}

# The tag that a file's thumbnail, name and frame share: its frame's tag
# is "frame" and that tag.
proc sgiview::itemsTag {path} {
    variable frames
    return [string range [dict get $frames $path] [string length frame] end]
}

# The thumbnails side by side in the files' order; the strip only for two
# files or more.
proc sgiview::placeThumbnails {} {
    variable thumbSize
    variable frames
    variable files
    set i 0
    foreach path $files {
        if {![dict exists $frames $path]} continue
        set tag [itemsTag $path]
        lassign [.strip.c coords frame$tag] x0
        .strip.c move $tag [expr {4 + $i * ($thumbSize + 8) - $x0}] 0
        incr i
    }
    .strip.c configure -scrollregion [list 0 0 [expr {4 + $i * ($thumbSize + 8)}] [expr {$thumbSize + 24}]]
    if {$i < 2} { pack forget .strip } else { pack .strip -side top -fill x -before .main }
}

# A file's name on one line under its thumbnail: the middle elided when
# it is wider, so that its start and its extension show.
proc sgiview::label {name} {
    variable thumbSize
    if {[font measure TkSmallCaptionFont $name] <= $thumbSize} { return $name }
    set ext [file extension $name]
    set stem [file rootname $name]
    while {[string length $stem] > 1 && [font measure TkSmallCaptionFont "$stem\u2026$ext"] > $thumbSize} {
        set stem [string range $stem 0 end-1]
    }
    return "$stem\u2026$ext"
}

proc sgiview::queueThumbnail {path} {
    variable pending
    if {$path in $pending} return
    lappend pending $path
    if {[llength $pending] == 1} { after idle sgiview::nextThumbnail }
}

# One thumbnail: the picture read, a subsampled copy kept, the picture let go.
proc sgiview::nextThumbnail {} {
    variable pending
    variable thumbs
    variable thumbSize
    if {![llength $pending]} return
    set pending [lassign $pending path]
    if {[dict exists $thumbs $path]} {
        set thumb [dict get $thumbs $path]
        set full [image create photo]
        catch {$full read $path -format sgi}
        set side [expr {max([image width $full], [image height $full], 1)}]
        emptyPhoto $thumb
        $thumb copy $full -subsample [expr {max(1, ($side + $thumbSize - 1) / $thumbSize)}]
        image delete $full
    }
    # The next one after the events that came meanwhile.
    if {[llength $pending]} { after 1 [list after idle sgiview::nextThumbnail] }
}

# The current file's thumbnail framed, and the strip scrolled to it.
proc sgiview::markThumbnail {} {
    variable current
    variable frames
    .strip.c itemconfigure frame -outline ""
    if {![dict exists $frames $current]} return
    set frame [dict get $frames $current]
    .strip.c itemconfigure $frame -outline #3d7fff -width 2
    lassign [.strip.c coords $frame] x0 - x1
    lassign [.strip.c cget -scrollregion] - - width
    set left [.strip.c canvasx 0]
    set right [expr {$left + [winfo width .strip.c]}]
    if {$width > 0 && ($x0 < $left || $x1 > $right)} { .strip.c xview moveto [expr {max(0, $x0 - 8) / double($width)}] }
}

# The first picture is shown as soon as it is read; the thumbnails follow.
proc sgiview::openAll {args} {
    variable files {}
    variable folders {}
    variable current ""
    foreach arg $args {
        if {[file isdirectory $arg]} {
            lappend files {*}[folderFiles $arg]
            dict set folders $arg [file mtime $arg]
        } else {
            lappend files $arg
        }
    }
    thumbnails
    if {[llength $files]} {
        show [lindex $files 0] 1
    } else {
        status [expr {[llength $args] ? "no SGI files in [join $args {, }]" : "no file given"}]
    }
}

# An error that escapes goes to the status line, never to a dialog.
proc bgerror {message} { catch {sgiview::status "error: $message"} }

# Tk's own options, as wish takes them: those that take a value, and -sync.
proc sgiview::splitTkOptions {arguments} {
    set tk {}
    set ours {}
    for {set i 0} {$i < [llength $arguments]} {incr i} {
        set a [lindex $arguments $i]
        if {$a eq "--"} {
            lappend ours {*}[lrange $arguments [incr i] end]
            break
        }
        if {$a in {-colormap -display -geometry -name -use -visual} && $i + 1 < [llength $arguments]} {
            lappend tk $a [lindex $arguments [incr i]]
        } elseif {$a eq "-sync"} {
            lappend tk $a
        } else {
            lappend ours $a
        }
    }
    return [list $tk $ours]
}

proc sgiview::main {arguments} {
    variable help
    if {"--help" in $arguments || "-help" in $arguments} {
        puts "$help\n\nsgiview of [sgiheader::packageVersion]"
        exit 0
    }
    lassign [splitTkOptions $arguments] ::argv arguments
    if {[catch {package require Tk} message]} {
        if {![info exists ::env(DISPLAY)] && "-display" ni $::argv} {
            set message "no X display: sgiview shows a window, set DISPLAY to the display to show it on"
        }
        puts stderr "sgiview: cannot start Tk: $message"
        exit 1
    }
    if {[catch {package require pixolt::sgi} message]} {
        puts stderr "sgiview: cannot load the sgi format: $message"
        exit 1
    }
    build
    openAll {*}$arguments
    poll
}

# Run as a program, not when a test sources it.
if {[info exists argv0] && [file normalize $argv0] eq [file normalize [info script]]} {
    # Tk takes options it knows out of argv: it is given its own alone.
    set sgiview::arguments $argv
    set argv {}
    sgiview::main $sgiview::arguments
}
