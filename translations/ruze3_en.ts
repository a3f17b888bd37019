<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AddressFollow</name>
    <message>
        <source>The new addresses take effect when the print server restarts. Restart it now? The tool then looks for it on the network for up to %1 seconds.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restarting the print server...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The print server did not take the restart command; restart it by hand (power off and on), then connect to it at its new address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The print server still answers at %1 and did not restart. Its new addresses take effect when it restarts.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for the print server to announce itself...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The print server is back at %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The print server is now at %1. Connect to it there?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (&quot;%2&quot;, port %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These printer queues print to the old address %1:
%2
Move them to %3?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The queues now print to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The print server did not announce itself within %1 seconds. It may have an address this computer cannot reach, or it is still starting.
What you can do:
- connect it with a USB cable and look at its network settings here;
- look for its new address in your router&apos;s list of DHCP leases;
- hold the box&apos;s reset button to return it to its factory settings (see its manual).
Printer queues made for %2 print there until they are moved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The box at %1 announced itself but did not answer within %2 seconds, so the tool cannot tell whether it is this print server. It may still be starting: connect to %1 in a minute, or look at its network settings over a USB cable.
Printer queues made for %3 print there until they are moved.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AdminValues</name>
    <message>
        <source>The reply is not a JSON object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>USB%1 port number &apos;%2&apos; is not a valid integer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>USB%1 port number %2 is outside %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DesktopShell</name>
    <message>
        <source>No terminal program was found to run ping in. Please install one (for example xterm) and try again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not start %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press Enter to close this window...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not an IP address</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DriverPreselect</name>
    <message>
        <source>Driver for %1: %2 (exact match)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Driver for %1: %2 (close match, same maker and model series)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Driver for %1: %2 (generic driver for the printer&apos;s language)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No driver in the list suits %1; please pick one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The driver &quot;%1&quot; %2, which this computer lacks: the spooler would fail every page sent through it. Install the package that has it, or pick another driver.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ErrorReport</name>
    <message>
        <source>Unknown error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HandOff</name>
    <message>
        <source>Unable to create event</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InfFile</name>
    <message>
        <source>not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>file too large</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>text before the first section header</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>section header without &quot;]&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>section name longer than %1 characters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown Signature &quot;%1&quot; in [Version]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no Signature in [Version]: not a driver information file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no [Version] section: not a driver information file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NUL character outside quoted text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NUL character in UTF-16 text</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Json</name>
    <message>
        <source>the document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>field &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reply&apos;s %1 is null where a text is needed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reply&apos;s %1 is out of range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reply&apos;s %1 is null where a number is needed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reply&apos;s %1 is not a text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reply&apos;s %1 is not an object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reply&apos;s %1 is not a list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reply has no %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reply&apos;s %1 has no entry %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reply&apos;s %1 is not a single value</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LinkOps</name>
    <message>
        <source>The print server&apos;s reply is too long (the tool takes at most %1 bytes)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The print server did not answer within %1 s.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another command to the print server is still running; please wait for it to finish</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The command is too long to send (%1 bytes of text; at most %2 fit)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelled after the command was sent: the print server may have carried it out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelled before the command reached the print server: nothing was sent.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MqttLink</name>
    <message>
        <source>The Internet service %1 cannot be reached; please check the network and try again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Internet service %1 did not accept the connection; please try again later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelled; nothing was sent to the print server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sending to the Internet service %1 timed out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sending to the Internet service %1 failed: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelled; the request had gone to the print server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Internet service %1 closed the connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Internet service was not asked for the print server %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TLS to the broker is not available in this build</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The CA file %1 cannot be used: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Internet service %1 cannot be reached securely: certificate not trusted (not signed by a certificate authority in %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Internet service %1 cannot be reached securely: host name mismatch (the certificate is not made out to %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Internet service %1 cannot be reached securely: its certificate was refused (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Internet service %1 cannot be reached securely: the TLS handshake failed (%2)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NetLink</name>
    <message>
        <source>The print server you want to connect to cannot be connected or is not in the same network segment, please check and try again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sending to the print server timed out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sending to the print server failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The print server closed the connection without answering</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading from the print server failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NetworkReader</name>
    <message>
        <source>The print server&apos;s network reply is not valid JSON</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PageActions</name>
    <message>
        <source>After the setting is completed, it will take effect after restarting the print server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The entered IP/mask/gateway/DNS is incorrect, please re-enter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device name cannot be empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data communication...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to set device name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The timeout time of receiving data is input incorrectly, please enter a value between 0 and 255</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to set the timeout time for receiving data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to set auto restart parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to set mac OS auto-discovery parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The setting is successful, restart the print server to take effect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to restart the print server?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setup failed, please try again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter the correct IP address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The [%1] address you checked is active</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The IP address is not connected or is not occupied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The IP address is occupied, please re-enter a new IP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP address is not occupied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No nearby WIFI hotspots found, please try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The product software version is relatively low, please use the veru2 configuration tool to set.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The product software version is relatively low, please use the veru2 configuration tool to set, <byte value="xd"/> Do you need to download it now?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Searching for WIFI hotspots...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to scan nearby WIFI hotspots, please try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please click &quot;Scan nearby WIFI&quot; and select the name of the WIFI you need to connect to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select how to obtain an IP address for the WIFI connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This function is only for checking, are you sure you want to restart WIFI?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PrinterAdminBus</name>
    <message>
        <source>no system bus</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PrinterCatalogue</name>
    <message>
        <source>class is not &quot;Printer&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no Class in [Version]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Class text too long</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no [Manufacturer] section</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>manufacturer name cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>manufacturer line too long</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>models section [%1] %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>model name cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a PPD file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PPD file names no model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>empty</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PrinterSetup</name>
    <message>
        <source>The print spooler is not running, or cannot be reached: %1
Start it (sudo systemctl start cups) and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The print spooler refused: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
Adding printers needs the right to administer printers. Ask an administrator to add your user to the %1 group (sudo usermod -aG %1 %2), then log in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
You are in the %1 group already: the spooler&apos;s policy refuses it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print server %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The driver &quot;%1&quot; comes from a Windows INF file, which this computer cannot run; the spooler&apos;s driver &quot;%2&quot; for the same printer was used instead.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The driver &quot;%1&quot; comes from a Windows INF file, which this computer cannot run, and the spooler has no driver for this printer. A raw queue would pass jobs to the printer unchanged: only programs that send the printer&apos;s own language could print to it. Make a raw queue?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The queue was made as a raw queue: jobs reach the printer unchanged, so only programs that send the printer&apos;s own language (labels, receipts) can print to it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
The system&apos;s printer administration service did not make it either: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The printer&apos;s port %1:%2 on the print server does not answer (%3). Check that the print server is on and reachable, and that a printer is connected to that port.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not an IPv4 address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not moved:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opened %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No printer settings tool (%1) is installed and the web page %2 could not be opened. Install %1, or open that page in a web browser.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no printer named %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write the test page: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The test page was printed (job %1 on %2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The test page (job %1 on %2) was canceled%3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The test page (job %1 on %2) was not printed: %3. Check that the driver suits the printer (choose another one in the wizard), and that the printer is on and connected to the print server.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the spooler gave up on it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The test page (job %1 on %2) is not printed yet%3. The printer may be off or busy; the spooler keeps trying.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Raw queue (no driver)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Raw queue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>needs %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The test page (job %1 on %2) was not printed: %3. The spooler stopped it and does not try it again. Usually the driver does not suit this printer or its documents: choose another driver in the wizard, then cancel the page in the printer settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the spooler stopped it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The test page (job %1 on %2) is held by the spooler%3; it prints when it is released in the printer settings, or when the spooler tries it again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
The system&apos;s printer administration service did not move it either: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another printer installation on this computer did not finish within %1 seconds. Try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The printer&apos;s properties could not be opened: %1 did not start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The printers folder could not be opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The driver &quot;%1&quot; is a PPD file, which Windows cannot use. A raw queue would pass jobs to the printer unchanged: only programs that send the printer&apos;s own language could print to it. Make a raw queue?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The print spooler is not running, or cannot be reached: %1
Start the Print Spooler service and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
Adding printers needs an administrator&apos;s rights: start ruze3 as an administrator.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spooler</name>
    <message>
        <source>Cannot reach the print spooler at %1:%2 (%3)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SysInfoReader</name>
    <message>
        <source>Run: %1 days %2 hours %3 minutes %4 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Tell</name>
    <message>
        <source>%1 The print server may have taken the setting all the same. Refresh to see what it has now?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UsbComm</name>
    <message>
        <source>Unable to create event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to create read thread</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open the print server&apos;s USB device %1: it is not a device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open the print server&apos;s USB device %1: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open the print server&apos;s USB device %1: %2. Ask the administrator for access to it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open the print server&apos;s USB device %1: %2. It belongs to the group %3: add your user to it (sudo usermod -aG %3 $USER), then log out and in again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UsbLink</name>
    <message>
        <source>The print server is connected by USB, but the system has made no printer device for it. The USB printer driver may not be loaded (sudo modprobe usblp); then unplug the print server and plug it in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The print server is connected by USB, but its printer device %1 is not there. The USB printer driver may not be loaded (sudo modprobe usblp); then unplug the print server and plug it in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>USB is not connected or not recognized, please check and try again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelled; nothing was sent to the print server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelled; the request had gone to the print server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sending to the print server timed out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sending to the print server failed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>app::FleetWindow</name>
    <message>
        <source>Receive data timeout (seconds, 0..255)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto restart (0 never, 1..7 days)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mac Autodiscover (0 off, 1 on)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print mode (0 direct, 1 after receiving, 2 via TF card)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Heartbeat (0 off, 1 on)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>answering</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not answering: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not yet asked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>answered; takes effect after a restart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>answered</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not answered: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>refused: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not sent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>USB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Internet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All boxes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter the boxes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import addresses...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>State</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last heard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last setting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setting for the selected boxes:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send to selected...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try the failed ones again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not an IPv4 address or host name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select the boxes to send the setting to.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The setting takes effect after each box restarts.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 boxes done; %3 answering, %4 not answering</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import addresses</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address lists (*.txt *.list);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV (*.csv);;JSON (*.json)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Addresses added: %1. These lines are not addresses and were left out:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send &quot;%1&quot; to these boxes (%2)? Nothing goes to the others.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Asking the boxes (%1)...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address or serial number of a box to add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add by serial</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A box reached through the broker by its serial number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import serials...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Broker...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a serial number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Boxes added: %1. These lines are not serial numbers and were left out:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be written</source>
        <translation></translation>
    </message>
    <message>
        <source>TCP ports of USB0..USB3 (four numbers)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2 (port %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 boxes done; %3 changed, %4 refused, %5 not answered</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import serial numbers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial number lists (*.txt *.list);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Broker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Host:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password:</source>
        <translation></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writes the rows shown, as filtered and sorted, to a CSV or JSON file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export the rows shown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None: no TLS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TLS to the broker: the certificate authorities (PEM) its certificate must be signed by</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CA file:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CA file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Certificates (*.pem *.crt);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>app::MainWindow</name>
    <message>
        <source>USB is not connected or not recognized, please check and try again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The IP address is not set, please reconnect Select the network connection, and select or enter the IP address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device ID not set, please re-enter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>USB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Internet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Following the print server...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the IP address manually (recommended)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DHCP automatically assigns addresses</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print Server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print Server Config Tool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ETH Config</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WiFi Config</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Install Printer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Receive data timeout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto restart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>never</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2 days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3 days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>4 days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5 days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>6 days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>7 days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mac Autodiscover</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>After this function is turned on, the virtual USB service will be turned off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network status information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ETH0 information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ETH1 information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WLAN information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>4G information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP list of computer:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>USB printer information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>USB1 Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>USB2 Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>USB3 Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ETH0 Configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save ETH0 parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ETH1 Configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save ETH1 parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WIFI Configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select the WIFI name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan nearby WIFI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter WIFI password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restart the WIFI connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How to obtain an IP address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check IP status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CMD</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subnet mask</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DNS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save WIFI parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Install the printer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the printer installation wizard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reboot device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Querying...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All boxes...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>USB0 Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>USB connection of a print server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The print server&apos;s address or serial number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How the tool reaches the print server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scroll position of the page</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>app::ProgressWindow</name>
    <message>
        <source>Please wait....</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>discovery::AddressDialog</name>
    <message>
        <source>Connect using IP address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter the IP address of <byte value="xd"/>
the print server:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>discovery::ConnectDialog</name>
    <message>
        <source>OK(&amp;O)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close(&amp;C)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please choose a connection method</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The print server is not connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please connect the power cord of the product to 
this computer and use the computer to 
supply power</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use USB connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select a print server to connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Support manual input of IP address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use network connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入打印服务器的序列号</source>
        <translation>Please enter the serial number of the print server</translation>
    </message>
    <message>
        <source>远程连接</source>
        <translation>Use remote connection</translation>
    </message>
    <message>
        <source>IP address is incorrect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printer server connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please connect the power cord of the product to 
this computer and use the computer to supply power</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>discovery::DiscoveryListener</name>
    <message>
        <source>Could not bind socket. Address and port are already in use.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>fleet::AddressList</name>
    <message>
        <source>one address per line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not an IPv4 address or host name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is too big for a list of addresses (more than %2 bytes)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>line %1: &quot;%2&quot;: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>one serial number per line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a serial number</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>fleet::FleetSetting</name>
    <message>
        <source>%1 cannot be sent to many boxes; one of: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a number from %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 takes %2 number(s) from %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>fleet::StatusText</name>
    <message>
        <source>the box refused (code %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the box refused: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the box&apos;s status is not readable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the box&apos;s status lacks its name or firmware</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>install::DriverPage</name>
    <message>
        <source>Select the printer manufacturer and driver</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select the manufacturer of the printer, 
and find the driver of your printer in the list on the right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reload the driver</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printer manufacturer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printer Driver List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Install from disk (*.inf)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>loading...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading driver list...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>printer manufacturer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The driver list could not be read. %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The printer&apos;s model is not known; please pick its driver</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Install from disk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Driver info file (*.inf *.ppd)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No printer driver was found in %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>install::InstallWizard</name>
    <message>
        <source>The IP address entered is incorrect, please try again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection failed, please try again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select the printer to be installed in the printer list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select the correct printer driver in the driver list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
Use it anyway?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The spooler&apos;s ruze3 backend, which finds a box by its serial number, is not installed here (it comes with the ruze3 package)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Asking the box for its serial number...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The queue finds the box %1 by its serial number when DHCP gives it another address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The box at %1 did not report its serial number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to install the printer now?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter the printer name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The printer name is the same, please modify it before installing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This printer already has the queue %1 (&quot;%2&quot;). Use that queue instead of making a second one?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
Make the queue anyway?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installing printer...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>installing printer...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printing the test page...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select the print server to install</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select a printer that needs to be installed in the list on the left,
 and click Next after selecting it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect using IP address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printer server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printer name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printer port information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print server IP address:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Follow the box when its address changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printer Driver Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printer name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display the system printer window after the installation is complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>After the installation is complete, open the printer properties</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Now to install the printer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print test page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printer Setup Wizard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close(&amp;C)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous(&amp;P)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next(&amp;N)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The box at %1 did not answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; is installed as the queue %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The installation was cancelled; no queue was made.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for another printer installation on this computer to finish...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Follow the box when its address changes (only on Linux)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Queues that find their box by its serial number are made on Linux only</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>settings::AdminWindow</name>
    <message>
        <source>高级设置</source>
        <translation>Advanced settings</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>基本设置</source>
        <translation>Basic settings</translation>
    </message>
    <message>
        <source>直接输出到打印机</source>
        <translation>Output directly to the printer</translation>
    </message>
    <message>
        <source>接收完成后输出到打印机(内部)</source>
        <translation>Output to the printer after the whole job is received (internal memory)</translation>
    </message>
    <message>
        <source>接收完成后输出到打印机(TF卡)</source>
        <translation>Output to the printer after the whole job is received (TF card)</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>开启</source>
        <translation>On</translation>
    </message>
    <message>
        <source>打印传输模式设置:</source>
        <translation>Print transfer mode:</translation>
    </message>
    <message>
        <source>自动心跳维持：</source>
        <translation>Automatic heartbeat:</translation>
    </message>
    <message>
        <source>网口EHT0的MAC地址:</source>
        <translation>MAC address of ETH0:</translation>
    </message>
    <message>
        <source>网口EHT1的MAC地址:</source>
        <translation>MAC address of ETH1:</translation>
    </message>
    <message>
        <source>USB%1端口号：</source>
        <translation>USB%1 port number:</translation>
    </message>
    <message>
        <source>USB端口设置</source>
        <translation>USB port settings</translation>
    </message>
    <message>
        <source>USB打印机端口路径</source>
        <translation>USB printer port paths</translation>
    </message>
    <message>
        <source>从设备中读取</source>
        <translation>Read from the device</translation>
    </message>
    <message>
        <source>关闭(&amp;C)</source>
        <translation>Close(&amp;C)</translation>
    </message>
    <message>
        <source>获取系统信息失败，请重试。</source>
        <translation>Failed to read the system information, please try again.</translation>
    </message>
    <message>
        <source>获取USB信息失败，请重试。</source>
        <translation>Failed to read the USB information, please try again.</translation>
    </message>
    <message>
        <source>设置成功，重启后生效</source>
        <translation>The setting is successful; it takes effect after the print server restarts</translation>
    </message>
    <message>
        <source>设置失败，请重试。</source>
        <translation>Setup failed, please try again.</translation>
    </message>
    <message>
        <source>请输入MAC地址</source>
        <translation>Please enter the MAC address</translation>
    </message>
    <message>
        <source>The TCP port that serves the printer on USB%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The device path of USB%1 on the box</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>settings::PasswordDialog</name>
    <message>
        <source>管理员认证</source>
        <translation>Administrator authentication</translation>
    </message>
    <message>
        <source>请输入管理员密码：</source>
        <translation>Please enter the administrator password:</translation>
    </message>
    <message>
        <source>确定(&amp;O)</source>
        <translation>OK(&amp;O)</translation>
    </message>
</context>
</TS>
