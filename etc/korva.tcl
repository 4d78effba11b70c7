# Start-up script of the interactive kernel, evaluated once its windows exist. A user's own
# korva.tcl in the configuration directory runs last, so it can add to what is set here.
proc korva_ConfigDir {} {
    global env
    if {[info exists env(KORVA_CONFIG_DIR)] && $env(KORVA_CONFIG_DIR) ne ""} {
        return $env(KORVA_CONFIG_DIR)
    }
    if {[info exists env(XDG_CONFIG_HOME)] && $env(XDG_CONFIG_HOME) ne ""} {
        return [file join $env(XDG_CONFIG_HOME) korva]
    }
    return [file join ~ .config korva]
}

set korva_user_script [file join [korva_ConfigDir] korva.tcl]
if {[file readable $korva_user_script]} {
    uplevel #0 [list source $korva_user_script]
}
unset korva_user_script
