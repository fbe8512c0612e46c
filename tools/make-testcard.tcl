# Renders the sample test card, tools/samples/testcard.rgba, byte for byte:
# colour bars, a grey ramp, a noise strip and a soft-edged disc, with
# transparent rounded corners, so that it exercises flat areas, gradients,
# noise and alpha.  The picture is drawn as a verbatim RGBA SGI image, then
# written run-length by the package, as the sample is (and, if asked, as
# PNG, as testcard.png is).
# Usage: tclsh make-testcard.tcl OUT.rgba [OUT.png]   (with pixolt::sgi on TCLLIBPATH)
set width 256
set height 192
lassign $argv out png

set bars {{255 255 255} {255 255 0} {0 255 255} {0 255 0} {255 0 255} {255 0 0} {0 0 255} {0 0 0}}

proc clamp {v} { expr {$v < 0 ? 0 : ($v > 255 ? 255 : int($v))} }

proc pixel {x y} {
    global width height bars
    # Rounded corners of radius 16 are transparent.
    set r 16
    set cx [expr {$x < $r ? $r : ($x >= $width - $r ? $width - $r - 1 : $x)}]
    set cy [expr {$y < $r ? $r : ($y >= $height - $r ? $height - $r - 1 : $y)}]
    if {hypot($x - $cx, $y - $cy) > $r} { return {0 0 0 0} }
    if {$y < 64} {
        return [list {*}[lindex $bars [expr {$x * 8 / $width}]] 255]
    }
    if {$y < 96} {
        return [list $x $x $x 255]
    }
    if {$y < 112} {
        set n [expr {($x * 7919 + $y * 104729) % 251}]
        return [list $n [expr {255 - $n}] [expr {($n * 3) % 256}] 255]
    }
    # A sky gradient with a disc that fades out at its edge.
    set sky [list [expr {20 + $y / 4}] [expr {40 + $y / 3}] [clamp [expr {120 + $y}]]]
    set d [expr {hypot($x - 128, $y - 150) / 36.0}]
    set alpha [expr {$d < 0.8 ? 255 : ($d < 1.0 ? int(255 * (1.0 - $d) / 0.2) : 0)}]
    if {$alpha == 0} { return [list {*}$sky 255] }
    set disc {250 180 40}
    set blend [lmap s $sky c $disc {expr {($c * $alpha + $s * (255 - $alpha)) / 255}}]
    # The disc's core is half transparent, to show alpha that is neither 0 nor 255.
    return [list {*}$blend [expr {$d < 0.4 ? 160 : 255}]]
}

set planes {{} {} {} {}}
for {set y [expr {$height - 1}]} {$y >= 0} {incr y -1} {
    set rows {{} {} {} {}}
    for {set x 0} {$x < $width} {incr x} {
        foreach c {0 1 2 3} v [pixel $x $y] { lset rows $c end+1 $v }
    }
    foreach c {0 1 2 3} { lset planes $c [concat [lindex $planes $c] [lindex $rows $c]] }
}
# "no name", the name the package writes, so that Tk 9, which hands the
# name read on to the write, gives the same bytes as Tk 8.6.
set verbatim [binary format a512 [binary format SccSSSSIIIa80I 474 0 1 3 $width $height 4 0 255 0 \
    "no name" 0]]
foreach plane $planes { append verbatim [binary format c* $plane] }

package require Tk
wm withdraw .
package require pixolt::sgi
set card [image create photo -data $verbatim -format sgi]
$card write $out -format sgi
if {$png ne ""} { $card write $png -format png }
exit
