# A pixolt::base of the right version where the kit's auto_path looks, as an
# installed shared copy would be: the kit must never load it.
package ifneeded pixolt::base 1.4.3 {set ::decoyLoaded 1; package provide pixolt::base 1.4.3}
