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
    variable usage "usage: sgiview \[-geometry WxH+X+Y\] \[-display DISPLAY\] \[FILE|FOLDER\]... (--help says more)"
    variable zoom {1 1}      ;# p q: p screen pixels for q of the picture's
    variable maxZoom 32
    # A fitted picture's scale is p/q with q at most this: the views between
    # whole steps are made by zooming by p and subsampling by q.
    variable maxDivisor 8
    # Rows of the view made at a time at such a scale, which bound the
    # picture zoomed by p that each takes.
    variable bandRows 32
    variable files {}        ;# the files the window goes through
    variable folders {}      ;# the folders they came from, and when each was read
    variable current ""      ;# the file shown
    variable stamp ""        ;# its size and time when it was read
    variable pollMs 1000
    variable thumbSize 96
    variable statusText ""   ;# the status line in full, elided to fit
    variable pointerText ""  ;# the pixel under the pointer
    variable frames {}       ;# file -> the canvas tag of its thumbnail's frame
    variable thumbs {}       ;# file -> its thumbnail's photo
    variable pending {}      ;# files whose thumbnails are still to be made
    variable rendering 0     ;# a redraw of the view is scheduled
    variable origin {0 0}    ;# where the zoomed picture's top-left lies on the canvas
    variable tagCount 0      ;# thumbnails made, each tagged file<n>
}

# Package folders that lie beside the tools, as the Windows zip unpacks
# them, are found wherever it was unpacked; those on auto_path come first.
lappend auto_path [file dirname [file normalize [info script]]]

proc sgiview::helpText {} {
    variable usage
    return "$usage

Shows SGI pictures ([join [::pixolt::sgi::names]]) over a checkerboard
where they are transparent, with their header beside them: at 1:1, or fitted
to the window when larger than the screen.  A folder shows a strip of
thumbnails of every SGI file in it, made after the first picture is shown;
click one to see it.  With no file, an Open dialog asks for one.  The
picture is read again whenever its file changes on disk, and a folder again
when files come into it.  A damaged file shows the rows that could be read
and says what is wrong in the status line; the status line also gives the
pixel under the pointer.

Keys: + or = zooms in (up to 32:1), - zooms out (down to what fits), f fits
the picture to the window at any scale, 0 or 1 shows 1:1; the mouse wheel
zooms about the pointer; drag with the first button, the arrow keys or the
scrollbars to scroll; Page Down and Page Up (or the thumbnails) go through
the files, Home and End to the first and the last; q, Escape or Control-q
quits.

Tk's own options (-geometry, -display, -name, -sync, -colormap, -visual,
-use) go to Tk, as for wish; any other argument, after -- every one, is a
file or folder.  --version gives the version."
}

# A name as the file it is: a name from the command line is a file, always,
# also one that begins with ~, which Tcl 8.6 would take for a home folder.
proc sgiview::asFile {name} {
    if {[string match ~* $name]} { return ./$name }
    return $name
}

# A file's name as the user sees it: Tcl 8.6 gives the tail of ./~name as
# ./~name, so that it is never read as a home folder.
proc sgiview::nameOf {path} {
    set tail [file tail $path]
    if {[string match ./~* $tail]} { return [string range $tail 2 end] }
    return $tail
}

# What the header says, in the report's own words, or an error; the
# library reads it.
proc sgiview::header {path} {
    set fields [::pixolt::sgi::examine $path -header]
    if {![dict exists $fields xsize]} { error "cut short" }
    dict with fields {
        return [list "Size in pixel" "$xsize x $ysize" "No. of channels" $zsize "Bytes per value" $bpv \
            Compression [expr {$storage == 1 ? "RLE" : "none"}] Name $name "Byte order" $order]
    }
}

# Why the format would not read an SGI file, as far as its header and row
# tables tell, in the format's words; "" when nothing there stands in the
# way, or when it is no SGI file (whose reason Tk gives).
proc sgiview::problem {path} {
    if {![file isfile $path] || [catch {::pixolt::sgi::examine $path -header} fields]} { return "" }
    if {[dict get $fields readable]} { return "" }
    return [dict get $fields reason]
}

proc sgiview::isSgi {path} {
    return [expr {[file isfile $path] && ![catch {::pixolt::sgi::examine $path -header}]}]
}

# Every SGI file of a folder, by name (the library's SGI names) or by its
# magic.  A folder that cannot be read is said so in the status line.
proc sgiview::folderFiles {dir} {
    set out {}
    if {[catch {glob -nocomplain -types f -directory $dir *} paths]} {
        lappend ::sgiview::unreadable $dir
        return {}
    }
    foreach path [lsort -dictionary $paths] {
        if {[::pixolt::sgi::extension $path] in [::pixolt::sgi::names] || [isSgi $path]} { lappend out $path }
    }
    return $out
}

# The status line: the message, and the pixel under the pointer, the middle
# of the line elided when it is wider than the window, never cut.
proc sgiview::status {text} {
    variable statusText $text
    showStatus
}

proc sgiview::showStatus {} {
    variable statusText
    variable pointerText
    set text [expr {$pointerText eq "" ? $statusText : "$statusText    $pointerText"}]
    set width [expr {[winfo ismapped .status] ? [winfo width .status] - 8 : 0}]
    .status configure -text [elide $text TkDefaultFont $width]
}

# Text that fits `width` pixels of a font: whole, or its middle left out.
proc sgiview::elide {text font width} {
    if {$width <= 0 || [font measure $font $text] <= $width} { return $text }
    set head [expr {[string length $text] / 2}]
    set tail $head
    while {$head > 1 && [font measure $font "[string range $text 0 $head-1]\u2026[string range $text end-[expr {$tail - 1}] end]"] > $width} {
        incr head -1
        incr tail -1
    }
    return "[string range $text 0 $head-1]\u2026[string range $text end-[expr {$tail - 1}] end]"
}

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
    # A long message is elided to the window's width, never widening it.
    ttk::label .status -anchor w -width 1
    bind .status <Configure> sgiview::showStatus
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
    foreach key {<Key-q> <Key-Escape> <Control-Key-q>} { bind . $key exit }
    bind .main.view <Motion> {sgiview::pointAt %x %y}
    bind .main.view <Leave> {sgiview::pointAt "" ""}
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

# The zoomed picture's size, as Tk's copies make it: w zoomed by p, then
# subsampled by q, rounded up.
proc sgiview::zoomedSize {} {
    variable zoom
    lassign $zoom p q
    set w [image width sgiviewPicture]
    set h [image height sgiviewPicture]
    return [list [expr {($w * $p + $q - 1) / $q}] [expr {($h * $p + $q - 1) / $q}]]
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
# the checkerboard under it.  Pixel j of the zoomed picture is the
# picture's pixel floor(j q / p), as a zoom by p and a subsample by q give it.
proc sgiview::render {} {
    variable rendering 0
    variable zoom
    variable origin
    lassign $zoom p q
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
    if {$q == 1} {
        # Whole zoomed pixels: from the source pixel the view starts in.
        set sx0 [expr {$x0 / $p}]
        set sy0 [expr {$y0 / $p}]
        set sx1 [expr {($x1 + $p - 1) / $p}]
        set sy1 [expr {($y1 + $p - 1) / $p}]
        sgiviewShown copy sgiviewPicture -from $sx0 $sy0 $sx1 $sy1 -zoom $p
        set at [list [expr {$ox + $sx0 * $p}] [expr {$oy + $sy0 * $p}]]
    } elseif {$p == 1} {
        set pw [image width sgiviewPicture]
        set ph [image height sgiviewPicture]
        sgiviewShown copy sgiviewPicture -from [expr {$x0 * $q}] [expr {$y0 * $q}] \
            [expr {min($pw, $x1 * $q)}] [expr {min($ph, $y1 * $q)}] -subsample $q
        set at [list [expr {$ox + $x0}] [expr {$oy + $y0}]]
    } else {
        renderFraction $x0 $y0 $x1 $y1
        set at [list [expr {$ox + $x0}] [expr {$oy + $y0}]]
    }
    sgiviewChecker copy sgiviewTile -to 0 0 [image width sgiviewShown] [image height sgiviewShown]
    .main.view coords picture {*}$at
    .main.view coords checker {*}$at
}

# The view at a scale p/q between whole steps, a band of rows at a time:
# the band's part of the picture zoomed by p, then subsampled by q into place.
proc sgiview::renderFraction {x0 y0 x1 y1} {
    variable zoom
    variable bandRows
    lassign $zoom p q
    set sx0 [expr {$x0 * $q / $p}]
    set sx1 [expr {($x1 - 1) * $q / $p + 1}]
    set band [image create photo]
    for {set y $y0} {$y < $y1} {incr y $bandRows} {
        set yEnd [expr {min($y1, $y + $bandRows)}]
        set sy0 [expr {$y * $q / $p}]
        set sy1 [expr {($yEnd - 1) * $q / $p + 1}]
        emptyPhoto $band
        $band copy sgiviewPicture -from $sx0 $sy0 $sx1 $sy1 -zoom $p
        # Where the band's first view pixel lies in the zoomed band.
        set fx [expr {$x0 * $q - $sx0 * $p}]
        set fy [expr {$y * $q - $sy0 * $p}]
        set tx [expr {min([image width $band], $fx + ($x1 - $x0) * $q)}]
        set ty [expr {min([image height $band], $fy + ($yEnd - $y) * $q)}]
        sgiviewShown copy $band -from $fx $fy $tx $ty -subsample $q -to 0 [expr {$y - $y0}]
    }
    image delete $band
}

# A zoom: a whole level n (n screen pixels a pixel, or for n < 0 one screen
# pixel for -n of the picture's), or a scale as p q.
proc sgiview::asScale {z} {
    if {[llength $z] == 2} { return $z }
    if {$z > 0} { return [list $z 1] }
    return [list 1 [expr {-$z}]]
}

# Zooms to a level or scale, keeping the picture's point at view position
# (vx, vy) where it is (the view's centre when not given).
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
    set zoom [asScale $z]
    layout
    lassign $origin ox oy
    set new [scale $zoom]
    lassign [zoomedSize] w h
    scrollTo [expr {$ox + $px * $new - $vx}] [expr {$oy + $py * $new - $vy}] $w $h
    updateInfo
    scheduleRender
}

# Screen pixels per picture pixel.
proc sgiview::scale {z} {
    lassign [asScale $z] p q
    return [expr {double($p) / $q}]
}

proc sgiview::scrollTo {left top w h} {
    lassign [viewSize] vw vh
    set sw [expr {max($w, $vw)}]
    set sh [expr {max($h, $vh)}]
    .main.view xview moveto [expr {max(0.0, min(double($left), $sw - $vw)) / $sw}]
    .main.view yview moveto [expr {max(0.0, min(double($top), $sh - $vh)) / $sh}]
}

# The largest scale at which the whole picture is in sight: a whole number
# up to 32:1, else the largest p/q below 1 with q up to maxDivisor, else 1:q.
proc sgiview::fitZoom {} {
    variable maxZoom
    variable maxDivisor
    lassign [viewSize] vw vh
    set w [expr {max([image width sgiviewPicture], 1)}]
    set h [expr {max([image height sgiviewPicture], 1)}]
    set whole [expr {min($vw / $w, $vh / $h)}]
    if {$whole >= 1} { return [list [expr {min($whole, $maxZoom)}] 1] }
    set best [list 1 [expr {max(($w + $vw - 1) / $vw, ($h + $vh - 1) / $vh)}]]
    for {set q 2} {$q <= $maxDivisor} {incr q} {
        for {set p [expr {$q - 1}]} {$p >= 1} {incr p -1} {
            # Fits when the zoomed size, rounded up as Tk rounds it, does.
            if {($w * $p + $q - 1) / $q <= $vw && ($h * $p + $q - 1) / $q <= $vh} {
                if {double($p) / $q > [scale $best]} { set best [list $p $q] }
                break
            }
        }
    }
    return $best
}

proc sgiview::fit {} { setZoom [fitZoom] }

# Zoom levels go ... 1:3 1:2 1:1 2:1 3:1 ... up to 32:1, and down to the
# fit or 1:1; from a fitted scale between two levels, to the next one.
proc sgiview::zoomBy {step {vx ""} {vy ""}} {
    variable zoom
    variable maxZoom
    set now [scale $zoom]
    set lowest [expr {min([scale [fitZoom]], 1.0)}]
    if {$step > 0} {
        set z [expr {$now >= 1 ? int(floor($now + 1e-9)) + 1 : -int(ceil(1.0 / $now - 1e-9)) + 1}]
        if {$z == 0 || $z == -1} { set z 1 }
        if {$z > $maxZoom} return
    } else {
        set z [expr {$now > 1 ? int(ceil($now - 1e-9)) - 1 : -(int(floor(1.0 / $now + 1e-9)) + 1)}]
        if {$z == 0} { set z -2 }
        if {[scale $z] < $lowest - 1e-9} {
            # Not below what fits: the fit itself, if it is lower than now.
            if {$lowest < $now - 1e-9} { setZoom [fitZoom] $vx $vy }
            return
        }
    }
    setZoom $z $vx $vy
}

# The picture's pixel under view position (vx, vy), in the status line.
proc sgiview::pointAt {vx vy} {
    variable pointerText ""
    variable origin
    variable zoom
    if {$vx ne "" && [image width sgiviewPicture] > 0} {
        lassign $origin ox oy
        lassign $zoom p q
        set x [expr {int(floor(([.main.view canvasx $vx] - $ox) * $q / $p))}]
        set y [expr {int(floor(([.main.view canvasy $vy] - $oy) * $q / $p))}]
        if {$x >= 0 && $y >= 0 && $x < [image width sgiviewPicture] && $y < [image height sgiviewPicture]} {
            set pointerText "$x, $y: [pixelText $x $y]"
        }
    }
    showStatus
}

# A pixel's red, green, blue and alpha: Tk 9 gives alpha; Tk 8.6 tells
# only whether the pixel is fully transparent.
proc sgiview::pixelText {x y} {
    if {![catch {sgiviewPicture get $x $y -withalpha} rgba]} { return "rgba $rgba" }
    set rgb [sgiviewPicture get $x $y]
    return "rgb $rgb[expr {[sgiviewPicture transparency get $x $y] ? " (transparent)" : ""}]"
}

proc sgiview::updateInfo {} {
    variable current
    variable zoom
    .main.info configure -state normal
    .main.info delete 1.0 end
    if {$current ne ""} {
        .main.info insert end "[nameOf $current]\n\n"
        if {![catch {header $current} fields]} {
            foreach {label value} $fields { .main.info insert end [format "%-16s %s\n" $label: $value] }
        }
        .main.info insert end [format "\n%-16s %s\n" Zoom: [join $zoom :]]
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
    wm title . "sgiview: [nameOf $path]"
    emptyPhoto sgiviewPicture
    # What the header and the tables already refuse, the library says
    # without reading; the format names a damaged row itself.
    set problem [problem $path]
    if {$problem ne ""} {
        status "[nameOf $path]: cannot be read: $problem"
    } elseif {[catch {sgiviewPicture read $path -format sgi} message]} {
        status $message
    } else {
        status "[nameOf $path]: [image width sgiviewPicture] x [image height sgiviewPicture]"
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
        setZoom [expr {[scale [fitZoom]] < 1 ? [fitZoom] : 1}] 0 0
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
            status "[nameOf $path] is gone"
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
        -text [label [nameOf $path]] -font TkSmallCaptionFont -tags $tag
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
        if {[problem $path] eq ""} { catch {$full read $path -format sgi} }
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
# A folder that cannot be read is said so; the others are shown.
proc sgiview::openAll {args} {
    variable files {}
    variable folders {}
    variable current ""
    variable unreadable {}
    variable pointerText ""
    foreach arg $args {
        set path [asFile $arg]
        if {[file isdirectory $path]} {
            lappend files {*}[folderFiles $path]
            if {![catch {file mtime $path} time]} { dict set folders $path $time }
        } else {
            lappend files $path
        }
    }
    thumbnails
    if {[llength $files]} {
        show [lindex $files 0] 1
    } else {
        status [expr {[llength $args] ? "no SGI files in [join $args {, }]" : "no file given"}]
    }
    if {[llength $unreadable]} {
        status "[join [lmap dir $unreadable {string cat \" $dir \"}] {, }]: cannot be read; [.status cget -text]"
    }
}

# With no file named, Tk's own Open dialog asks for one: the file, or "".
proc sgiview::askForFile {} {
    set types [list [list "SGI images" [::pixolt::sgi::names]] {"All files" *}]
    return [tk_getOpenFile -title "sgiview: open an SGI picture" -filetypes $types]
}

# An error that escapes goes to the status line, never to a dialog.
proc bgerror {message} { catch {sgiview::status "error: $message"} }

# Tk's own options, as wish takes them: those that take a value, and
# -sync.  Any other option is not one: unless a file of that name exists
# (or it follows --), it is refused, as is a Tk option without its value.
proc sgiview::splitArguments {arguments} {
    set tk {}
    set ours {}
    for {set i 0} {$i < [llength $arguments]} {incr i} {
        set a [lindex $arguments $i]
        if {$a eq "--"} {
            lappend ours {*}[lrange $arguments [incr i] end]
            break
        }
        if {$a in {-colormap -display -geometry -name -use -visual}} {
            if {$i + 1 >= [llength $arguments]} { usageError "$a needs a value" }
            lappend tk $a [lindex $arguments [incr i]]
        } elseif {$a eq "-sync"} {
            lappend tk $a
        } elseif {[string match -?* $a] && ![file exists [asFile $a]]} {
            usageError "unknown option \"$a\""
        } else {
            lappend ours $a
        }
    }
    return [list $tk $ours]
}

# A command line that cannot be taken: one line on standard error, status 2.
proc sgiview::usageError {message} {
    variable usage
    catch {puts stderr "sgiview: $message; $usage"}
    exit 2
}

proc sgiview::version {} {
    if {[catch {package require pixolt::sgiinfo} version]} {
        catch {puts stderr "sgiview: cannot load the sgi library (pixolt::sgi): $version"}
        exit 1
    }
    return $version
}

proc sgiview::main {arguments} {
    # Help and the version need neither Tk nor a display.
    if {"--help" in $arguments || "-help" in $arguments} {
        set version [version]
        if {[catch {puts "[helpText]\n\nsgiview of pixolt::sgi $version"}]} { exit 141 }
        exit 0
    }
    if {"--version" in $arguments} {
        if {[catch {puts "sgiview of pixolt::sgi [version]"}]} { exit 141 }
        exit 0
    }
    lassign [splitArguments $arguments] ::argv arguments
    if {[catch {package require Tk} message]} {
        if {![info exists ::env(DISPLAY)] && "-display" ni $::argv} {
            set message "no X display: sgiview shows a window, set DISPLAY to the display to show it on"
        }
        catch {puts stderr "sgiview: cannot start Tk: $message"}
        exit 1
    }
    if {[catch {package require pixolt::sgi} message]} {
        catch {puts stderr "sgiview: cannot load the sgi format: $message"}
        exit 1
    }
    if {![llength $arguments]} {
        wm withdraw .
        set chosen [askForFile]
        if {$chosen eq ""} { exit 0 }
        wm deiconify .
        set arguments [list $chosen]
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
