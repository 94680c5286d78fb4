# The menu entry, written with the launcher's absolute path in its Exec key.
# The path is known only when installing (`cmake --install --prefix`, or the
# package's /usr), so this is run at install time as well as at configure time.

# mirtal_write_desktop_entry(template output launcher): writes the entry from
# `template` to `output`, readable by everyone, its Exec starting `launcher`.
function(mirtal_write_desktop_entry template output launcher)
  if(launcher MATCHES "[\r\n\t]")
    message(FATAL_ERROR "The menu entry cannot name a launcher whose path has a line break or a tab: ${launcher}")
  endif()
  set(exec "${launcher}")
  # A path of other characters than these is quoted, with a backslash before
  # the characters the Exec key reserves inside quotes.
  if(NOT exec MATCHES "^[A-Za-z0-9/._+-]+$")
    foreach(reserved "\\" "\"" "`" "$")
      string(REPLACE "${reserved}" "\\${reserved}" exec "${exec}")
    endforeach()
    set(exec "\"${exec}\"")
  endif()
  # Then the escapes of every string of an entry: a backslash doubles again,
  # and a percent sign doubles so as not to be taken for a field code.
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "%" "%%" exec "${exec}")
  set(MIRTAL_DESKTOP_EXEC "${exec}")
  configure_file("${template}" "${output}" @ONLY)
  file(CHMOD "${output}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()
