#!/usr/bin/env bash
# Every signal that ends the program, sent while a picture is being made from
# an endless depth map (so that it always lands mid-run), under dash, which
# repairs nothing after a job dies: the program ends as the signal asks
# (Ctrl-C with status 255, every other signal by the signal itself, which
# dash shows as 128 + the signal), with no success text, the terminal as it
# was found (modes, the shell's screen, the cursor, the keypad), and no
# partial picture under the output's name (after Ctrl-C, SIGTERM and SIGHUP
# no temporary file either).
source "$(dirname "$0")/lib.sh"

if ! command -v dash >/dev/null; then
  echo "SKIP: dash is not installed"
  exit 0
fi
export E2E_SHELL=dash

# Runs a command, writes how it ended ("exit N" or "signal N") to the file
# named first, then ends the same way, so that the shell's status is the
# program's own.
reporter="$e2e_work/report.pl"
cat >"$reporter" <<'EOF'
my $how = shift @ARGV;
system { $ARGV[0] } @ARGV;
my $wait = $?;
open(my $out, '>', $how) or die "$how: $!";
if ($wait & 127) {
  my $signal = $wait & 127;
  print $out "signal $signal\n";
  close $out;
  $SIG{ALRM} = $SIG{TERM} = $SIG{HUP} = $SIG{INT} = 'DEFAULT';
  kill $signal, $$;
  exit 128 + $signal;
}
print $out "exit ", $wait >> 8, "\n";
close $out;
exit($wait >> 8);
EOF

# The signal cases: name, how it is sent (a tmux key or a signal for kill),
# how the program must end, and the status dash must then show.
cases=(
  "ctrl-c   key:C-c  exit_255   255"
  "term     TERM     signal_15  143"
  "hup      HUP      signal_1   129"
  "usr1     USR1     signal_10  138"
  "usr2     USR2     signal_12  140"
  "quit     QUIT     signal_3   131"
  "alrm     ALRM     signal_14  142"
  "xcpu     XCPU     signal_24  152"
  "vtalrm   VTALRM   signal_26  154"
  "prof     PROF     signal_27  155"
  "sys      SYS      signal_31  159"
  "trap     TRAP     signal_5   133"
  "pwr      PWR      signal_30  158"
  "io       IO       signal_29  157"
  "stkflt   STKFLT   signal_16  144"
  "rtmin+2  RTMIN+2  signal_36  164"
  "segv     SEGV     signal_11  139"
)

generating() { e2e_screen | grep -q '[░▒▓█]'; }

for row in "${cases[@]}"; do
  read -r name send how status <<<"$row"
  out="$e2e_work/out-$name"
  mkdir "$out"
  # Ctrl-C reaches every process of the pane: the wrapper traps it so that
  # it lives to report, `yes` just dies, perl ignores it while it waits.
  e2e_start_line "$name" \
    "trap : INT; ulimit -c 0; yes 0000111122223333 | perl '$reporter' '$e2e_work/$name.how' \"\$@\"" \
    "$zemta" /dev/stdin "$out/OUT.3D"
  if ! e2e_poll 10 generating; then
    fail "$name: the picture never appeared"
    continue
  fi
  if [[ $send == key:* ]]; then
    e2e_keys "${send#key:}"
  else
    kill -s "$send" "$(e2e_descendant zemta)"
  fi
  # Polled until the end: no success text may come up before it.
  saw_success=0
  for ((i = 0; i < 200; i++)); do
    e2e_shows "successfully saved" && saw_success=1
    e2e_ended && break
    sleep 0.05
  done
  e2e_check_restored "$status"
  [ "$(cat "$e2e_work/$name.how" 2>/dev/null)" = "${how/_/ }" ] ||
    fail "$name: the program ended by '$(cat "$e2e_work/$name.how" 2>/dev/null)', expected '${how/_/ }'"
  [ "$saw_success" = 0 ] || fail "$name: the success text came up"
  grep -q -- ' icanon' "$e2e_work/$name.after" && grep -q -- ' echo ' "$e2e_work/$name.after" ||
    fail "$name: the line discipline was left without icanon or echo"
  [ "$(e2e_tmux display-message -p -t "$e2e_session" '#{alternate_on}')" = 0 ] ||
    fail "$name: the alternate screen is still on"
  [ "$(e2e_tmux display-message -p -t "$e2e_session" '#{keypad_cursor_flag}')" = 0 ] ||
    fail "$name: the cursor keys are left in application mode"
  # The signals the program acts on stop the picture and remove its
  # temporary file; any other ends the process in its handler, so only the
  # target is sure to be untouched.
  case $name in
    ctrl-c | term | hup) left=$(ls -A "$out") ;;
    *) left=$(ls "$out") ;;
  esac
  [ -z "$left" ] || fail "$name: a partial picture was left behind: $left"
  e2e_tmux kill-session -t "$name"
done

e2e_finish
