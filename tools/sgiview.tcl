# sgiview: a window that shows SGI pictures.  See the usage below or --help.
# Plain Tk and the pixolt::sgi package: the picture over a checkerboard
# where it is transparent, zoom, the header beside it, thumbnails of a
# folder's SGI files, and a new look whenever the file changes on disk.

namespace eval sgiview {
    variable usage "usage: sgiview \[FILE|FOLDER\]..."
    variable help "$usage

Shows SGI pictures (.sgi .rgb .rgba .bw) at 1:1 over a checkerboard where
they are transparent, with their header beside them.  A folder shows a strip
of thumbnails of every SGI file in it; click one to see it.  The picture is
read again whenever its file changes on disk.  A damaged file shows the rows
that could be read and says what is wrong in the status line.

Keys: + or = zooms in, - zooms out, 0 or 1 shows 1:1 (also the mouse wheel);
Left and Right (or the thumbnails) go through the files; q quits."
    variable zoom 1          ;# n > 0: n screen pixels a pixel; n < 0: one in -n pixels
    variable files {}        ;# the files the window goes through
    variable current ""      ;# the file shown
    variable stamp ""        ;# its size and time when it was read
    variable pollMs 1000
    variable thumbSize 96
    variable extensions {.sgi .rgb .rgba .bw .int .inta}
    variable frames {}       ;# file -> the canvas tag of its thumbnail's frame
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
        -xscrollcommand {.main.x set} -yscrollcommand {.main.y set}
    ttk::scrollbar .main.x -orient horizontal -command {.main.view xview}
    ttk::scrollbar .main.y -orient vertical -command {.main.view yview}
    text .main.info -width 34 -height 10 -borderwidth 0 -background [. cget -background] -font TkFixedFont
    grid .main.view .main.y .main.info -sticky news
    grid .main.x x x -sticky ew
    grid columnconfigure .main 0 -weight 1
    grid rowconfigure .main 0 -weight 1
    ttk::label .status -anchor w
    pack .strip -side top -fill x
    pack .status -side bottom -fill x
    pack .main -side top -fill both -expand 1
    image create photo sgiviewPicture
    image create photo sgiviewShown
    image create photo sgiviewChecker
    .main.view create image 0 0 -anchor nw -image sgiviewChecker -tags checker
    .main.view create image 0 0 -anchor nw -image sgiviewShown -tags picture
    foreach key {plus equal KP_Add} { bind . <Key-$key> {sgiview::zoomBy 1} }
    foreach key {minus KP_Subtract} { bind . <Key-$key> {sgiview::zoomBy -1} }
    foreach key {0 1} { bind . <Key-$key> {sgiview::setZoom 1} }
    bind . <Key-Right> {sgiview::step 1}
    bind . <Key-Left> {sgiview::step -1}
    bind . <Key-q> exit
    bind .main.view <MouseWheel> {sgiview::zoomBy [expr {%D > 0 ? 1 : -1}]}
    bind .main.view <Button-4> {sgiview::zoomBy 1}
    bind .main.view <Button-5> {sgiview::zoomBy -1}
}

# A photo of no pixels that grows to what is put into it: a photo keeps its
# size when blanked, and a smaller picture would sit in the old one's frame.
proc sgiview::emptyPhoto {photo} {
    $photo configure -width 1 -height 1
    $photo configure -width 0 -height 0
    $photo blank
}

# A checkerboard the size of the shown picture, under it.
proc sgiview::fillChecker {w h} {
    emptyPhoto sgiviewChecker
    sgiviewChecker configure -width $w -height $h
    if {$w == 0 || $h == 0} return
    sgiviewChecker put #999999 -to 0 0 $w $h
    for {set y 0} {$y < $h} {incr y 8} {
        for {set x [expr {($y / 8) % 2 * 8}]} {$x < $w} {incr x 16} {
            sgiviewChecker put #666666 -to $x $y [expr {min($x + 8, $w)}] [expr {min($y + 8, $h)}]
        }
    }
}

# The picture at the zoom asked for: integer zoom or subsample, as Tk's copy does.
proc sgiview::redraw {} {
    variable zoom
    emptyPhoto sgiviewShown
    if {$zoom > 0} {
        sgiviewShown copy sgiviewPicture -zoom $zoom
    } else {
        sgiviewShown copy sgiviewPicture -subsample [expr {-$zoom}]
    }
    set w [image width sgiviewShown]
    set h [image height sgiviewShown]
    fillChecker $w $h
    .main.view configure -scrollregion [list 0 0 $w $h]
    updateInfo
}

proc sgiview::setZoom {z} {
    variable zoom $z
    redraw
}

# Zoom levels go ... 1/3 1/2 1 2 3 ...
proc sgiview::zoomBy {step} {
    variable zoom
    set level [expr {$zoom > 0 ? $zoom - 1 : $zoom + 1}]
    incr level $step
    setZoom [expr {$level >= 0 ? $level + 1 : $level - 1}]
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

# Reads the file into the picture, blank first so that alpha does not
# composite over what was there; a damaged file keeps the rows it gave.
proc sgiview::show {path} {
    variable current $path
    variable stamp [stampOf $path]
    wm title . "sgiview: [file tail $path]"
    emptyPhoto sgiviewPicture
    if {[catch {sgiviewPicture read $path -format sgi} message]} {
        status $message
    } else {
        status "[file tail $path]: [image width sgiviewPicture] x [image height sgiviewPicture]"
    }
    redraw
    markThumbnail
}

proc sgiview::step {by} {
    variable files
    variable current
    if {![llength $files]} return
    set i [lsearch -exact $files $current]
    show [lindex $files [expr {($i + $by) % [llength $files]}]]
}

# Looks again when the file shown has changed on disk.
proc sgiview::poll {} {
    variable current
    variable stamp
    variable pollMs
    if {$current ne "" && [stampOf $current] ne $stamp} { show $current }
    after $pollMs sgiview::poll
}

# A strip of thumbnails, one a file, each a click away.
proc sgiview::thumbnails {} {
    variable files
    variable thumbSize
    variable frames {}
    foreach item [.strip.c find withtag thumb] { image delete [.strip.c itemcget $item -image] }
    .strip.c delete all
    set x 4
    foreach path $files {
        set thumb [image create photo]
        set full [image create photo]
        catch {$full read $path -format sgi}
        set side [expr {max([image width $full], [image height $full], 1)}]
        $thumb copy $full -subsample [expr {max(1, ($side + $thumbSize - 1) / $thumbSize)}]
        image delete $full
        # The thumbnail, its name and its frame share a tag: a click on any shows the file.
        set tag file[dict size $frames]
        .strip.c create image [expr {$x + $thumbSize / 2}] 4 -anchor n -image $thumb -tags [list thumb $tag]
        .strip.c create text [expr {$x + $thumbSize / 2}] [expr {$thumbSize + 8}] -anchor n \
            -text [file tail $path] -width $thumbSize -font TkSmallCaptionFont -tags $tag
        .strip.c create rectangle $x 2 [expr {$x + $thumbSize}] [expr {$thumbSize + 6}] -outline "" \
            -tags [list frame $tag frame$tag]
        .strip.c bind $tag <Button-1> [list sgiview::show $path]
        dict set frames $path frame$tag
        incr x [expr {$thumbSize + 8}]
    }
    .strip.c configure -scrollregion [list 0 0 $x [expr {$thumbSize + 24}]]
    if {[llength $files] < 2} { pack forget .strip } else { pack .strip -side top -fill x -before .main }
}

proc sgiview::markThumbnail {} {
    variable current
    variable frames
    .strip.c itemconfigure frame -outline ""
    if {[dict exists $frames $current]} { .strip.c itemconfigure [dict get $frames $current] -outline #3d7fff -width 2 }
}

proc sgiview::openAll {args} {
    variable files {}
    foreach arg $args {
        if {[file isdirectory $arg]} {
            lappend files {*}[folderFiles $arg]
        } else {
            lappend files $arg
        }
    }
    thumbnails
    if {[llength $files]} {
        show [lindex $files 0]
    } else {
        status [expr {[llength $args] ? "no SGI files in [join $args {, }]" : "no file given"}]
    }
}

# An error that escapes goes to the status line, never to a dialog.
proc bgerror {message} { catch {sgiview::status "error: $message"} }

proc sgiview::main {arguments} {
    variable help
    if {"--help" in $arguments || "-help" in $arguments} {
        puts "$help\n\nsgiview of [sgiheader::packageVersion]"
        exit 0
    }
    if {[catch {package require Tk} message]} {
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
    # Tk takes options it knows out of argv: the arguments are this program's own.
    set sgiview::arguments $argv
    set argv {}
    sgiview::main $sgiview::arguments
}
