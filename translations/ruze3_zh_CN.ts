<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AddressFollow</name>
    <message>
        <source>The new addresses take effect when the print server restarts. Restart it now? The tool then looks for it on the network for up to %1 seconds.</source>
        <translation>新地址将在打印服务器重启后生效。是否立即重启？之后本工具会在网络上查找它，最多等待%1秒。</translation>
    </message>
    <message>
        <source>Restarting the print server...</source>
        <translation>正在重启打印服务器...</translation>
    </message>
    <message>
        <source>The print server did not take the restart command; restart it by hand (power off and on), then connect to it at its new address.</source>
        <translation>打印服务器未接受重启命令，请手动重启（断电后重新上电），然后通过其新地址连接。</translation>
    </message>
    <message>
        <source>The print server still answers at %1 and did not restart. Its new addresses take effect when it restarts.</source>
        <translation>打印服务器仍在%1应答，未重启。新地址将在其重启后生效。</translation>
    </message>
    <message>
        <source>Waiting for the print server to announce itself...</source>
        <translation>正在等待打印服务器在网络上发出通告...</translation>
    </message>
    <message>
        <source>The print server is back at %1.</source>
        <translation>打印服务器已在%1重新上线。</translation>
    </message>
    <message>
        <source>The print server is now at %1. Connect to it there?</source>
        <translation>打印服务器现在的地址为%1。是否连接到该地址？</translation>
    </message>
    <message>
        <source>%1 (&quot;%2&quot;, port %3)</source>
        <translation>%1（“%2”，端口%3）</translation>
    </message>
    <message>
        <source>These printer queues print to the old address %1:
%2
Move them to %3?</source>
        <translation>以下打印队列仍打印到旧地址%1：
%2
是否将它们转移到%3？</translation>
    </message>
    <message>
        <source>The queues now print to %1.</source>
        <translation>这些打印队列现在打印到%1。</translation>
    </message>
    <message>
        <source>The print server did not announce itself within %1 seconds. It may have an address this computer cannot reach, or it is still starting.
What you can do:
- connect it with a USB cable and look at its network settings here;
- look for its new address in your router&apos;s list of DHCP leases;
- hold the box&apos;s reset button to return it to its factory settings (see its manual).
Printer queues made for %2 print there until they are moved.</source>
        <translation>打印服务器在%1秒内未在网络上发出通告。它的地址可能是本计算机无法访问的，或者它仍在启动中。
您可以：
- 用USB线连接打印服务器，在此处查看其网络设置；
- 在路由器的DHCP租约列表中查找它的新地址；
- 按住打印服务器的复位按钮，将其恢复出厂设置（参见其说明书）。
为%2创建的打印队列在被转移之前，仍会打印到该地址。</translation>
    </message>
    <message>
        <source>The box at %1 announced itself but did not answer within %2 seconds, so the tool cannot tell whether it is this print server. It may still be starting: connect to %1 in a minute, or look at its network settings over a USB cable.
Printer queues made for %3 print there until they are moved.</source>
        <translation>位于%1的打印服务器已在网络上发出通告，但在%2秒内没有应答，因此本工具无法确定它是否就是这台打印服务器。它可能仍在启动中：请稍后连接%1，或用USB线连接后查看其网络设置。
为%3创建的打印队列在被转移之前，仍会打印到该地址。</translation>
    </message>
</context>
<context>
    <name>AdminValues</name>
    <message>
        <source>The reply is not a JSON object</source>
        <translation>回复不是JSON对象</translation>
    </message>
    <message>
        <source>USB%1 port number &apos;%2&apos; is not a valid integer</source>
        <translation>USB%1端口号“%2”不是有效的整数</translation>
    </message>
    <message>
        <source>USB%1 port number %2 is outside %3</source>
        <translation>USB%1端口号 %2 不在 %3 范围内</translation>
    </message>
</context>
<context>
    <name>DesktopShell</name>
    <message>
        <source>No terminal program was found to run ping in. Please install one (for example xterm) and try again</source>
        <translation>未找到可运行ping的终端程序。请安装一个（例如xterm）后重试</translation>
    </message>
    <message>
        <source>Could not start %1</source>
        <translation>无法启动%1</translation>
    </message>
    <message>
        <source>Press Enter to close this window...</source>
        <translation>按回车键关闭此窗口...</translation>
    </message>
    <message>
        <source>%1 is not an IP address</source>
        <translation>%1 不是 IP 地址</translation>
    </message>
</context>
<context>
    <name>DriverPreselect</name>
    <message>
        <source>Driver for %1: %2 (exact match)</source>
        <translation>%1的驱动程序：%2（完全匹配）</translation>
    </message>
    <message>
        <source>Driver for %1: %2 (close match, same maker and model series)</source>
        <translation>%1的驱动程序：%2（近似匹配，制造商和型号系列相同）</translation>
    </message>
    <message>
        <source>Driver for %1: %2 (generic driver for the printer&apos;s language)</source>
        <translation>%1的驱动程序：%2（适用于该打印机语言的通用驱动程序）</translation>
    </message>
    <message>
        <source>No driver in the list suits %1; please pick one</source>
        <translation>列表中没有适合%1的驱动程序，请手动选择一个</translation>
    </message>
    <message>
        <source>The driver &quot;%1&quot; %2, which this computer lacks: the spooler would fail every page sent through it. Install the package that has it, or pick another driver.</source>
        <translation>驱动程序“%1”%2，但本计算机缺少这些程序：打印后台程序将无法处理经由它发送的任何页面。请安装包含这些程序的软件包，或选择其他驱动程序。</translation>
    </message>
</context>
<context>
    <name>ErrorReport</name>
    <message>
        <source>Unknown error</source>
        <translation>未知错误</translation>
    </message>
</context>
<context>
    <name>HandOff</name>
    <message>
        <source>Unable to create event</source>
        <translation>无法创建事件</translation>
    </message>
</context>
<context>
    <name>InfFile</name>
    <message>
        <source>not a regular file</source>
        <translation>不是普通文件</translation>
    </message>
    <message>
        <source>file too large</source>
        <translation>文件过大</translation>
    </message>
    <message>
        <source>text before the first section header</source>
        <translation>第一个节标题之前有文本</translation>
    </message>
    <message>
        <source>section header without &quot;]&quot;</source>
        <translation>节标题缺少“]”</translation>
    </message>
    <message>
        <source>section name longer than %1 characters</source>
        <translation>节名称超过%1个字符</translation>
    </message>
    <message>
        <source>unknown Signature &quot;%1&quot; in [Version]</source>
        <translation>[Version]中的Signature“%1”未知</translation>
    </message>
    <message>
        <source>no Signature in [Version]: not a driver information file</source>
        <translation>[Version]中没有Signature：不是驱动程序信息文件</translation>
    </message>
    <message>
        <source>no [Version] section: not a driver information file</source>
        <translation>没有[Version]节：不是驱动程序信息文件</translation>
    </message>
    <message>
        <source>NUL character outside quoted text</source>
        <translation>引号外的文本中有NUL字符</translation>
    </message>
    <message>
        <source>NUL character in UTF-16 text</source>
        <translation>UTF-16文本中有NUL字符</translation>
    </message>
</context>
<context>
    <name>Json</name>
    <message>
        <source>the document</source>
        <translation>根节点</translation>
    </message>
    <message>
        <source>field &quot;%1&quot;</source>
        <translation>字段“%1”</translation>
    </message>
    <message>
        <source>The reply&apos;s %1 is null where a text is needed</source>
        <translation>回复中的%1为空值，但此处需要文本</translation>
    </message>
    <message>
        <source>The reply&apos;s %1 is out of range</source>
        <translation>回复中的%1超出范围</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value (%2)</source>
        <translation>“%1”不是有效的整数值（%2）</translation>
    </message>
    <message>
        <source>The reply&apos;s %1 is null where a number is needed</source>
        <translation>回复中的%1为空值，但此处需要数字</translation>
    </message>
    <message>
        <source>The reply&apos;s %1 is not a text</source>
        <translation>回复中的%1不是文本</translation>
    </message>
    <message>
        <source>The reply&apos;s %1 is not an object</source>
        <translation>回复中的%1不是对象</translation>
    </message>
    <message>
        <source>The reply&apos;s %1 is not a list</source>
        <translation>回复中的%1不是列表</translation>
    </message>
    <message>
        <source>The reply has no %1</source>
        <translation>回复中缺少%1</translation>
    </message>
    <message>
        <source>The reply&apos;s %1 has no entry %2</source>
        <translation>回复中的%1没有索引为%2的条目</translation>
    </message>
    <message>
        <source>The reply&apos;s %1 is not a single value</source>
        <translation>回复中的%1不是单个值</translation>
    </message>
</context>
<context>
    <name>LinkOps</name>
    <message>
        <source>The print server&apos;s reply is too long (the tool takes at most %1 bytes)</source>
        <translation>打印服务器的回复过长（本工具最多接受%1字节）</translation>
    </message>
    <message>
        <source>The print server did not answer within %1 s.</source>
        <translation>打印服务器在 %1 秒内没有应答。</translation>
    </message>
    <message>
        <source>Another command to the print server is still running; please wait for it to finish</source>
        <translation>另一条发往打印服务器的命令仍在执行，请等待其完成</translation>
    </message>
    <message>
        <source>The command is too long to send (%1 bytes of text; at most %2 fit)</source>
        <translation>命令过长，无法发送（文本共%1字节，最多只能容纳%2字节）</translation>
    </message>
    <message>
        <source>Cancelled after the command was sent: the print server may have carried it out.</source>
        <translation>已在命令发出后取消：打印服务器可能已执行该命令。</translation>
    </message>
    <message>
        <source>Cancelled before the command reached the print server: nothing was sent.</source>
        <translation>已在命令到达打印服务器之前取消：未发送任何内容。</translation>
    </message>
</context>
<context>
    <name>MqttLink</name>
    <message>
        <source>The Internet service %1 cannot be reached; please check the network and try again</source>
        <translation>无法连接到互联网服务器 %1，请检查网络后重试</translation>
    </message>
    <message>
        <source>The Internet service %1 did not accept the connection; please try again later</source>
        <translation>互联网服务器 %1 未接受连接，请稍后重试</translation>
    </message>
    <message>
        <source>Cancelled; nothing was sent to the print server</source>
        <translation>已取消；未向打印服务器发送任何内容</translation>
    </message>
    <message>
        <source>Sending to the Internet service %1 timed out</source>
        <translation>向互联网服务器 %1 发送数据超时</translation>
    </message>
    <message>
        <source>Sending to the Internet service %1 failed: %2</source>
        <translation>向互联网服务器 %1 发送数据失败：%2</translation>
    </message>
    <message>
        <source>Cancelled; the request had gone to the print server</source>
        <translation>已取消；请求已发送到打印服务器</translation>
    </message>
    <message>
        <source>The Internet service %1 closed the connection</source>
        <translation>互联网服务器 %1 关闭了连接</translation>
    </message>
    <message>
        <source>The Internet service was not asked for the print server %1</source>
        <translation>未向互联网服务请求打印服务器 %1</translation>
    </message>
    <message>
        <source>TLS to the broker is not available in this build</source>
        <translation>此版本不支持与代理服务器的 TLS 连接</translation>
    </message>
    <message>
        <source>The CA file %1 cannot be used: %2</source>
        <translation>无法使用 CA 文件 %1：%2</translation>
    </message>
    <message>
        <source>The Internet service %1 cannot be reached securely: certificate not trusted (not signed by a certificate authority in %2)</source>
        <translation>无法安全连接互联网服务 %1：证书不受信任（不是由 %2 中的证书颁发机构签发）</translation>
    </message>
    <message>
        <source>The Internet service %1 cannot be reached securely: host name mismatch (the certificate is not made out to %1)</source>
        <translation>无法安全连接互联网服务 %1：主机名不匹配（证书不是颁发给 %1 的）</translation>
    </message>
    <message>
        <source>The Internet service %1 cannot be reached securely: its certificate was refused (%2)</source>
        <translation>无法安全连接互联网服务 %1：其证书被拒绝（%2）</translation>
    </message>
    <message>
        <source>The Internet service %1 cannot be reached securely: the TLS handshake failed (%2)</source>
        <translation>无法安全连接互联网服务 %1：TLS 握手失败（%2）</translation>
    </message>
</context>
<context>
    <name>NetLink</name>
    <message>
        <source>The print server you want to connect to cannot be connected or is not in the same network segment, please check and try again</source>
        <translation>无法连接到要连接的打印服务器，或它不在同一网段，请检查后重试</translation>
    </message>
    <message>
        <source>Sending to the print server timed out</source>
        <translation>向打印服务器发送数据超时</translation>
    </message>
    <message>
        <source>Sending to the print server failed: %1</source>
        <translation>向打印服务器发送数据失败：%1</translation>
    </message>
    <message>
        <source>The print server closed the connection without answering</source>
        <translation>打印服务器未应答即关闭了连接</translation>
    </message>
    <message>
        <source>Reading from the print server failed: %1</source>
        <translation>从打印服务器读取数据失败：%1</translation>
    </message>
</context>
<context>
    <name>NetworkReader</name>
    <message>
        <source>The print server&apos;s network reply is not valid JSON</source>
        <translation>打印服务器的网络回复不是有效的JSON</translation>
    </message>
</context>
<context>
    <name>PageActions</name>
    <message>
        <source>After the setting is completed, it will take effect after restarting the print server</source>
        <translation>设置完成后，需重启打印服务器才能生效</translation>
    </message>
    <message>
        <source>The entered IP/mask/gateway/DNS is incorrect, please re-enter</source>
        <translation>输入的IP/子网掩码/网关/DNS不正确，请重新输入</translation>
    </message>
    <message>
        <source>Device name cannot be empty</source>
        <translation>设备名称不能为空</translation>
    </message>
    <message>
        <source>Data communication...</source>
        <translation>正在进行数据通信...</translation>
    </message>
    <message>
        <source>Failed to set device name</source>
        <translation>设置设备名称失败</translation>
    </message>
    <message>
        <source>The timeout time of receiving data is input incorrectly, please enter a value between 0 and 255</source>
        <translation>接收数据超时时间输入有误，请输入0到255之间的数值</translation>
    </message>
    <message>
        <source>Failed to set the timeout time for receiving data</source>
        <translation>设置接收数据超时时间失败</translation>
    </message>
    <message>
        <source>Failed to set auto restart parameters</source>
        <translation>设置自动重启参数失败</translation>
    </message>
    <message>
        <source>Failed to set mac OS auto-discovery parameters</source>
        <translation>设置macOS自动发现参数失败</translation>
    </message>
    <message>
        <source>The setting is successful, restart the print server to take effect</source>
        <translation>设置成功，重启打印服务器后生效</translation>
    </message>
    <message>
        <source>Are you sure you want to restart the print server?</source>
        <translation>确定要重启打印服务器吗？</translation>
    </message>
    <message>
        <source>Setup failed, please try again</source>
        <translation>设置失败，请重试</translation>
    </message>
    <message>
        <source>Please enter the correct IP address</source>
        <translation>请输入正确的IP地址</translation>
    </message>
    <message>
        <source>The [%1] address you checked is active</source>
        <translation>您检测的地址[%1]处于活动状态</translation>
    </message>
    <message>
        <source>The IP address is not connected or is not occupied</source>
        <translation>该IP地址无法连通或未被占用</translation>
    </message>
    <message>
        <source>The IP address is occupied, please re-enter a new IP</source>
        <translation>该IP地址已被占用，请重新输入新的IP</translation>
    </message>
    <message>
        <source>IP address is not occupied</source>
        <translation>IP地址未被占用</translation>
    </message>
    <message>
        <source>No nearby WIFI hotspots found, please try again.</source>
        <translation>未发现附近的WiFi热点，请重试。</translation>
    </message>
    <message>
        <source>The product software version is relatively low, please use the veru2 configuration tool to set.</source>
        <translation>产品软件版本较低，请使用veru2配置工具进行设置。</translation>
    </message>
    <message>
        <source>The product software version is relatively low, please use the veru2 configuration tool to set, <byte value="xd"/> Do you need to download it now?</source>
        <translation>产品软件版本较低，请使用veru2配置工具进行设置。<byte value="xd"/>是否立即下载？</translation>
    </message>
    <message>
        <source>Searching for WIFI hotspots...</source>
        <translation>正在搜索WiFi热点...</translation>
    </message>
    <message>
        <source>Failed to scan nearby WIFI hotspots, please try again.</source>
        <translation>扫描附近的WiFi热点失败，请重试。</translation>
    </message>
    <message>
        <source>Please click &quot;Scan nearby WIFI&quot; and select the name of the WIFI you need to connect to</source>
        <translation>请点击“扫描附近的WiFi”，然后选择要连接的WiFi名称</translation>
    </message>
    <message>
        <source>Please select how to obtain an IP address for the WIFI connection</source>
        <translation>请选择WiFi连接的IP地址获取方式</translation>
    </message>
    <message>
        <source>This function is only for checking, are you sure you want to restart WIFI?</source>
        <translation>此功能仅用于检测，确定要重启WiFi吗？</translation>
    </message>
</context>
<context>
    <name>PrinterAdminBus</name>
    <message>
        <source>no system bus</source>
        <translation>系统总线不可用</translation>
    </message>
</context>
<context>
    <name>PrinterCatalogue</name>
    <message>
        <source>class is not &quot;Printer&quot;</source>
        <translation>Class不是“Printer”</translation>
    </message>
    <message>
        <source>no Class in [Version]</source>
        <translation>[Version]中没有Class</translation>
    </message>
    <message>
        <source>Class text too long</source>
        <translation>Class文本过长</translation>
    </message>
    <message>
        <source>no [Manufacturer] section</source>
        <translation>没有[Manufacturer]节</translation>
    </message>
    <message>
        <source>manufacturer name cannot be read</source>
        <translation>无法读取制造商名称</translation>
    </message>
    <message>
        <source>manufacturer line too long</source>
        <translation>制造商行过长</translation>
    </message>
    <message>
        <source>models section [%1] %2</source>
        <translation>型号节[%1]：%2</translation>
    </message>
    <message>
        <source>model name cannot be read</source>
        <translation>无法读取型号名称</translation>
    </message>
    <message>
        <source>not a PPD file</source>
        <translation>不是PPD文件</translation>
    </message>
    <message>
        <source>PPD file names no model</source>
        <translation>PPD文件未指明型号</translation>
    </message>
    <message>
        <source>missing</source>
        <translation>缺失</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>为空</translation>
    </message>
</context>
<context>
    <name>PrinterSetup</name>
    <message>
        <source>The print spooler is not running, or cannot be reached: %1
Start it (sudo systemctl start cups) and try again.</source>
        <translation>打印后台程序未运行或无法访问：%1
请启动它（sudo systemctl start cups）后重试。</translation>
    </message>
    <message>
        <source>The print spooler refused: %1</source>
        <translation>打印后台程序拒绝了请求：%1</translation>
    </message>
    <message>
        <source>
Adding printers needs the right to administer printers. Ask an administrator to add your user to the %1 group (sudo usermod -aG %1 %2), then log in again.</source>
        <translation>
添加打印机需要打印机管理权限。请让管理员将您的用户加入%1组（sudo usermod -aG %1 %2），然后重新登录。</translation>
    </message>
    <message>
        <source>
You are in the %1 group already: the spooler&apos;s policy refuses it.</source>
        <translation>
您已在%1组中：但打印后台程序的策略拒绝了该组。</translation>
    </message>
    <message>
        <source>Print server %1</source>
        <translation>打印服务器%1</translation>
    </message>
    <message>
        <source>The driver &quot;%1&quot; comes from a Windows INF file, which this computer cannot run; the spooler&apos;s driver &quot;%2&quot; for the same printer was used instead.</source>
        <translation>驱动程序“%1”来自Windows INF文件，本计算机无法运行；已改用打印后台程序中适用于同一打印机的驱动程序“%2”。</translation>
    </message>
    <message>
        <source>The driver &quot;%1&quot; comes from a Windows INF file, which this computer cannot run, and the spooler has no driver for this printer. A raw queue would pass jobs to the printer unchanged: only programs that send the printer&apos;s own language could print to it. Make a raw queue?</source>
        <translation>驱动程序“%1”来自Windows INF文件，本计算机无法运行，且打印后台程序中没有适用于此打印机的驱动程序。原始（raw）打印队列会将作业原样传给打印机：只有能发送该打印机自身语言的程序才能用它打印。是否创建原始打印队列？</translation>
    </message>
    <message>
        <source>The queue was made as a raw queue: jobs reach the printer unchanged, so only programs that send the printer&apos;s own language (labels, receipts) can print to it.</source>
        <translation>已创建原始打印队列：作业将原样送达打印机，因此只有能发送该打印机自身语言的程序（如标签、小票程序）才能用它打印。</translation>
    </message>
    <message>
        <source>
The system&apos;s printer administration service did not make it either: %1</source>
        <translation>
系统的打印机管理服务也未能创建：%1</translation>
    </message>
    <message>
        <source>The printer&apos;s port %1:%2 on the print server does not answer (%3). Check that the print server is on and reachable, and that a printer is connected to that port.</source>
        <translation>打印服务器上的打印机端口%1:%2无应答（%3）。请检查打印服务器是否已开机且可以访问，以及该端口是否已连接打印机。</translation>
    </message>
    <message>
        <source>Not an IPv4 address</source>
        <translation>不是IPv4地址</translation>
    </message>
    <message>
        <source>Not moved:
</source>
        <translation>未转移：
</translation>
    </message>
    <message>
        <source>Opened %1</source>
        <translation>已打开%1</translation>
    </message>
    <message>
        <source>No printer settings tool (%1) is installed and the web page %2 could not be opened. Install %1, or open that page in a web browser.</source>
        <translation>未安装打印机设置工具（%1），且无法打开网页%2。请安装%1，或在网页浏览器中打开该页面。</translation>
    </message>
    <message>
        <source>There is no printer named %1</source>
        <translation>不存在名为%1的打印机</translation>
    </message>
    <message>
        <source>Cannot write the test page: %1</source>
        <translation>无法写入测试页：%1</translation>
    </message>
    <message>
        <source>The test page was printed (job %1 on %2).</source>
        <translation>测试页已打印（%2上的作业%1）。</translation>
    </message>
    <message>
        <source>The test page (job %1 on %2) was canceled%3.</source>
        <translation>测试页（%2上的作业%1）已取消%3。</translation>
    </message>
    <message>
        <source>The test page (job %1 on %2) was not printed: %3. Check that the driver suits the printer (choose another one in the wizard), and that the printer is on and connected to the print server.</source>
        <translation>测试页（%2上的作业%1）未能打印：%3。请检查驱动程序是否适合该打印机（可在向导中另选一个），以及打印机是否已开机并连接到打印服务器。</translation>
    </message>
    <message>
        <source>the spooler gave up on it</source>
        <translation>打印后台程序已放弃该作业</translation>
    </message>
    <message>
        <source>The test page (job %1 on %2) is not printed yet%3. The printer may be off or busy; the spooler keeps trying.</source>
        <translation>测试页（%2上的作业%1）尚未打印%3。打印机可能未开机或正忙，打印后台程序会继续尝试。</translation>
    </message>
    <message>
        <source>Raw queue (no driver)</source>
        <translation>原始队列（无驱动程序）</translation>
    </message>
    <message>
        <source>Raw queue</source>
        <translation>原始队列</translation>
    </message>
    <message>
        <source>needs %1</source>
        <translation>需要%1</translation>
    </message>
    <message>
        <source>: %1</source>
        <translation>：%1</translation>
    </message>
    <message>
        <source> (%1)</source>
        <translation>（%1）</translation>
    </message>
    <message>
        <source>The test page (job %1 on %2) was not printed: %3. The spooler stopped it and does not try it again. Usually the driver does not suit this printer or its documents: choose another driver in the wizard, then cancel the page in the printer settings.</source>
        <translation>测试页（%2 上的作业 %1）未打印：%3。打印系统已停止该作业，不会再次尝试。通常是驱动程序不适合此打印机或其文档：请在向导中选择其他驱动程序，然后在打印机设置中取消该测试页。</translation>
    </message>
    <message>
        <source>the spooler stopped it</source>
        <translation>打印系统已停止该作业</translation>
    </message>
    <message>
        <source>The test page (job %1 on %2) is held by the spooler%3; it prints when it is released in the printer settings, or when the spooler tries it again.</source>
        <translation>测试页（%2 上的作业 %1）被打印系统暂挂%3；在打印机设置中释放后，或打印系统再次尝试时，将会打印。</translation>
    </message>
    <message>
        <source>
The system&apos;s printer administration service did not move it either: %1</source>
        <translation>
系统的打印机管理服务也未能移动它：%1</translation>
    </message>
    <message>
        <source>Another printer installation on this computer did not finish within %1 seconds. Try again.</source>
        <translation>本机上的另一个打印机安装在 %1 秒内未完成。请重试。</translation>
    </message>
    <message>
        <source>The printer&apos;s properties could not be opened: %1 did not start.</source>
        <translation>无法打开打印机属性：%1 未能启动。</translation>
    </message>
    <message>
        <source>The printers folder could not be opened.</source>
        <translation>无法打开打印机文件夹。</translation>
    </message>
    <message>
        <source>The driver &quot;%1&quot; is a PPD file, which Windows cannot use. A raw queue would pass jobs to the printer unchanged: only programs that send the printer&apos;s own language could print to it. Make a raw queue?</source>
        <translation>驱动程序“%1”是 PPD 文件，Windows 无法使用。原始队列会将作业原样传给打印机：只有发送打印机自身语言的程序才能通过它打印。要创建原始队列吗？</translation>
    </message>
    <message>
        <source>The print spooler is not running, or cannot be reached: %1
Start the Print Spooler service and try again.</source>
        <translation>打印后台程序未运行或无法连接：%1
请启动 Print Spooler 服务后重试。</translation>
    </message>
    <message>
        <source>
Adding printers needs an administrator&apos;s rights: start ruze3 as an administrator.</source>
        <translation>
添加打印机需要管理员权限：请以管理员身份启动 ruze3。</translation>
    </message>
</context>
<context>
    <name>Spooler</name>
    <message>
        <source>Cannot reach the print spooler at %1:%2 (%3)</source>
        <translation>无法访问位于%1:%2的打印后台程序（%3）</translation>
    </message>
</context>
<context>
    <name>SysInfoReader</name>
    <message>
        <source>Run: %1 days %2 hours %3 minutes %4 seconds</source>
        <translation>运行：%1天%2小时%3分钟%4秒</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>未连接</translation>
    </message>
</context>
<context>
    <name>Tell</name>
    <message>
        <source>%1 The print server may have taken the setting all the same. Refresh to see what it has now?</source>
        <translation>%1 打印服务器可能仍已接受该设置。要刷新以查看其当前设置吗？</translation>
    </message>
</context>
<context>
    <name>UsbComm</name>
    <message>
        <source>Unable to create event</source>
        <translation>无法创建事件</translation>
    </message>
    <message>
        <source>Unable to create read thread</source>
        <translation>无法创建读取线程</translation>
    </message>
    <message>
        <source>Cannot open the print server&apos;s USB device %1: it is not a device.</source>
        <translation>无法打开打印服务器的 USB 设备 %1：它不是设备。</translation>
    </message>
    <message>
        <source>Cannot open the print server&apos;s USB device %1: %2.</source>
        <translation>无法打开打印服务器的 USB 设备 %1：%2。</translation>
    </message>
    <message>
        <source>Cannot open the print server&apos;s USB device %1: %2. Ask the administrator for access to it.</source>
        <translation>无法打开打印服务器的 USB 设备 %1：%2。请向管理员申请访问权限。</translation>
    </message>
    <message>
        <source>Cannot open the print server&apos;s USB device %1: %2. It belongs to the group %3: add your user to it (sudo usermod -aG %3 $USER), then log out and in again.</source>
        <translation>无法打开打印服务器的 USB 设备 %1：%2。该设备属于用户组 %3：请将您的用户加入该组（sudo usermod -aG %3 $USER），然后注销并重新登录。</translation>
    </message>
</context>
<context>
    <name>UsbLink</name>
    <message>
        <source>The print server is connected by USB, but the system has made no printer device for it. The USB printer driver may not be loaded (sudo modprobe usblp); then unplug the print server and plug it in again.</source>
        <translation>打印服务器已通过USB连接，但系统未为其创建打印机设备。可能是USB打印机驱动程序未加载（sudo modprobe usblp）；加载后请拔下打印服务器再重新插上。</translation>
    </message>
    <message>
        <source>The print server is connected by USB, but its printer device %1 is not there. The USB printer driver may not be loaded (sudo modprobe usblp); then unplug the print server and plug it in again.</source>
        <translation>打印服务器已通过USB连接，但其打印机设备%1不存在。可能是USB打印机驱动程序未加载（sudo modprobe usblp）；加载后请拔下打印服务器再重新插上。</translation>
    </message>
    <message>
        <source>USB is not connected or not recognized, please check and try again</source>
        <translation>USB未连接或无法识别，请检查后重试</translation>
    </message>
    <message>
        <source>Cancelled; nothing was sent to the print server</source>
        <translation>已取消；未向打印服务器发送任何内容</translation>
    </message>
    <message>
        <source>Cancelled; the request had gone to the print server</source>
        <translation>已取消；请求已发送到打印服务器</translation>
    </message>
    <message>
        <source>Sending to the print server timed out</source>
        <translation>向打印服务器发送数据超时</translation>
    </message>
    <message>
        <source>Sending to the print server failed</source>
        <translation>向打印服务器发送数据失败</translation>
    </message>
</context>
<context>
    <name>app::FleetWindow</name>
    <message>
        <source>Receive data timeout (seconds, 0..255)</source>
        <translation>接收数据超时（秒，0..255）</translation>
    </message>
    <message>
        <source>Auto restart (0 never, 1..7 days)</source>
        <translation>自动重启（0 从不，1..7 天）</translation>
    </message>
    <message>
        <source>Mac Autodiscover (0 off, 1 on)</source>
        <translation>Mac自动发现（0 关闭，1 开启）</translation>
    </message>
    <message>
        <source>Print mode (0 direct, 1 after receiving, 2 via TF card)</source>
        <translation>打印传输模式（0 直接输出，1 接收完成后输出，2 经TF卡输出）</translation>
    </message>
    <message>
        <source>Heartbeat (0 off, 1 on)</source>
        <translation>自动心跳维持（0 关闭，1 开启）</translation>
    </message>
    <message>
        <source>answering</source>
        <translation>有应答</translation>
    </message>
    <message>
        <source>not answering: %1</source>
        <translation>无应答：%1</translation>
    </message>
    <message>
        <source>not yet asked</source>
        <translation>尚未查询</translation>
    </message>
    <message>
        <source>answered; takes effect after a restart</source>
        <translation>已应答；重启后生效</translation>
    </message>
    <message>
        <source>answered</source>
        <translation>已应答</translation>
    </message>
    <message>
        <source>not answered: %1</source>
        <translation>未应答：%1</translation>
    </message>
    <message>
        <source>refused: %1</source>
        <translation>被拒绝：%1</translation>
    </message>
    <message>
        <source>not sent</source>
        <translation>未发送</translation>
    </message>
    <message>
        <source>USB</source>
        <translation>USB</translation>
    </message>
    <message>
        <source>Internet</source>
        <translation>互联网</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>网络</translation>
    </message>
    <message>
        <source>All boxes</source>
        <translation>全部打印服务器</translation>
    </message>
    <message>
        <source>Filter the boxes</source>
        <translation>筛选打印服务器</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Import addresses...</source>
        <translation>导入地址...</translation>
    </message>
    <message>
        <source>Export...</source>
        <translation>导出...</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>序列号</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>固件</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>连接方式</translation>
    </message>
    <message>
        <source>Printers</source>
        <translation>打印机</translation>
    </message>
    <message>
        <source>State</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Last heard</source>
        <translation>最后联系时间</translation>
    </message>
    <message>
        <source>Last setting</source>
        <translation>最近一次设置</translation>
    </message>
    <message>
        <source>Refresh all</source>
        <translation>全部刷新</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Setting for the selected boxes:</source>
        <translation>选中打印服务器的设置：</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>值</translation>
    </message>
    <message>
        <source>Send to selected...</source>
        <translation>发送到选中项...</translation>
    </message>
    <message>
        <source>Try the failed ones again</source>
        <translation>重试失败的打印服务器</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not an IPv4 address or host name.</source>
        <translation>“%1”不是IPv4地址或主机名。</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>无法写入%1：%2</translation>
    </message>
    <message>
        <source>Select the boxes to send the setting to.</source>
        <translation>请选择要发送设置的打印服务器。</translation>
    </message>
    <message>
        <source>The setting takes effect after each box restarts.</source>
        <translation>设置在各打印服务器重启后生效。</translation>
    </message>
    <message>
        <source>%1 of %2 boxes done; %3 answering, %4 not answering</source>
        <translation>已完成 %1/%2 台；%3 台有应答，%4 台无应答</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>已取消</translation>
    </message>
    <message>
        <source>Import addresses</source>
        <translation>导入地址</translation>
    </message>
    <message>
        <source>Address lists (*.txt *.list);;All files (*)</source>
        <translation>地址列表 (*.txt *.list);;所有文件 (*)</translation>
    </message>
    <message>
        <source>CSV (*.csv);;JSON (*.json)</source>
        <translation>CSV文件 (*.csv);;JSON文件 (*.json)</translation>
    </message>
    <message>
        <source>Addresses added: %1. These lines are not addresses and were left out:</source>
        <translation>已添加的地址：%1 个。以下各行不是地址，已略过：</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>另有 %1 台</translation>
    </message>
    <message>
        <source>Send &quot;%1&quot; to these boxes (%2)? Nothing goes to the others.</source>
        <translation>将“%1”发送到以下打印服务器（%2 台）吗？其他打印服务器不会收到。</translation>
    </message>
    <message>
        <source>Asking the boxes (%1)...</source>
        <translation>正在查询打印服务器（%1 台）...</translation>
    </message>
    <message>
        <source>Address or serial number of a box to add</source>
        <translation>要添加的打印服务器地址或序列号</translation>
    </message>
    <message>
        <source>Add by serial</source>
        <translation>按序列号添加</translation>
    </message>
    <message>
        <source>A box reached through the broker by its serial number</source>
        <translation>通过消息服务器按序列号连接的打印服务器</translation>
    </message>
    <message>
        <source>Import serials...</source>
        <translation>导入序列号...</translation>
    </message>
    <message>
        <source>Broker...</source>
        <translation>消息服务器...</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a serial number.</source>
        <translation>“%1”不是序列号。</translation>
    </message>
    <message>
        <source>Boxes added: %1. These lines are not serial numbers and were left out:</source>
        <translation>已添加 %1 台。以下各行不是序列号，已略过：</translation>
    </message>
    <message>
        <source>%1 cannot be written</source>
        <translation>无法写入 %1</translation>
    </message>
    <message>
        <source>TCP ports of USB0..USB3 (four numbers)</source>
        <translation>USB0..USB3的TCP端口（四个数字）</translation>
    </message>
    <message>
        <source>%1: %2 (port %3)</source>
        <translation>%1：%2（端口 %3）</translation>
    </message>
    <message>
        <source>%1 of %2 boxes done; %3 changed, %4 refused, %5 not answered</source>
        <translation>已完成 %1/%2 台；%3 台已更改，%4 台拒绝，%5 台无应答</translation>
    </message>
    <message>
        <source>Import serial numbers</source>
        <translation>导入序列号</translation>
    </message>
    <message>
        <source>Serial number lists (*.txt *.list);;All files (*)</source>
        <translation>序列号列表 (*.txt *.list);;所有文件 (*)</translation>
    </message>
    <message>
        <source>Broker</source>
        <translation>消息服务器</translation>
    </message>
    <message>
        <source>Host:</source>
        <translation>主机：</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>端口：</translation>
    </message>
    <message>
        <source>User name:</source>
        <translation>用户名：</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>密码：</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>Writes the rows shown, as filtered and sorted, to a CSV or JSON file</source>
        <translation>将显示的行（按筛选和排序）写入 CSV 或 JSON 文件</translation>
    </message>
    <message>
        <source>Export the rows shown</source>
        <translation>导出显示的行</translation>
    </message>
    <message>
        <source>None: no TLS</source>
        <translation>无：不使用 TLS</translation>
    </message>
    <message>
        <source>TLS to the broker: the certificate authorities (PEM) its certificate must be signed by</source>
        <translation>与代理服务器的 TLS 连接：其证书必须由这些证书颁发机构（PEM）签发</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>浏览...</translation>
    </message>
    <message>
        <source>CA file:</source>
        <translation>CA 文件：</translation>
    </message>
    <message>
        <source>CA file</source>
        <translation>CA 文件</translation>
    </message>
    <message>
        <source>Certificates (*.pem *.crt);;All files (*)</source>
        <translation>证书 (*.pem *.crt);;所有文件 (*)</translation>
    </message>
</context>
<context>
    <name>app::MainWindow</name>
    <message>
        <source>USB is not connected or not recognized, please check and try again</source>
        <translation>USB未连接或无法识别，请检查后重试</translation>
    </message>
    <message>
        <source>The IP address is not set, please reconnect Select the network connection, and select or enter the IP address</source>
        <translation>未设置IP地址，请重新连接：选择网络连接方式，然后选择或输入IP地址</translation>
    </message>
    <message>
        <source>Device ID not set, please re-enter</source>
        <translation>未设置序列号，请重新输入</translation>
    </message>
    <message>
        <source>USB</source>
        <translation>USB</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>网络</translation>
    </message>
    <message>
        <source>Internet</source>
        <translation>远程</translation>
    </message>
    <message>
        <source>Following the print server...</source>
        <translation>正在跟随打印服务器...</translation>
    </message>
    <message>
        <source>Set the IP address manually (recommended)</source>
        <translation>手动设置IP地址（推荐）</translation>
    </message>
    <message>
        <source>DHCP automatically assigns addresses</source>
        <translation>DHCP自动分配地址</translation>
    </message>
    <message>
        <source>Print Server</source>
        <translation>打印服务器</translation>
    </message>
    <message>
        <source>Print Server Config Tool</source>
        <translation>打印服务器配置工具</translation>
    </message>
    <message>
        <source>System Info</source>
        <translation>系统信息</translation>
    </message>
    <message>
        <source>ETH Config</source>
        <translation>以太网配置</translation>
    </message>
    <message>
        <source>WiFi Config</source>
        <translation>WiFi配置</translation>
    </message>
    <message>
        <source>Install Printer</source>
        <translation>安装打印机</translation>
    </message>
    <message>
        <source>System info</source>
        <translation>系统信息</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>Run time</source>
        <translation>运行时间</translation>
    </message>
    <message>
        <source>Device Name</source>
        <translation>设备名称</translation>
    </message>
    <message>
        <source>Receive data timeout</source>
        <translation>接收数据超时</translation>
    </message>
    <message>
        <source>Auto restart</source>
        <translation>自动重启</translation>
    </message>
    <message>
        <source>never</source>
        <translation>从不</translation>
    </message>
    <message>
        <source>1 day</source>
        <translation>1天</translation>
    </message>
    <message>
        <source>2 days</source>
        <translation>2天</translation>
    </message>
    <message>
        <source>3 days</source>
        <translation>3天</translation>
    </message>
    <message>
        <source>4 days</source>
        <translation>4天</translation>
    </message>
    <message>
        <source>5 days</source>
        <translation>5天</translation>
    </message>
    <message>
        <source>6 days</source>
        <translation>6天</translation>
    </message>
    <message>
        <source>7 days</source>
        <translation>7天</translation>
    </message>
    <message>
        <source>Mac Autodiscover</source>
        <translation>Mac自动发现</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>禁用</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>启用</translation>
    </message>
    <message>
        <source>After this function is turned on, the virtual USB service will be turned off</source>
        <translation>开启此功能后，虚拟USB服务将被关闭</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Network status information</source>
        <translation>网络状态信息</translation>
    </message>
    <message>
        <source>ETH0 information</source>
        <translation>ETH0信息</translation>
    </message>
    <message>
        <source>ETH1 information</source>
        <translation>ETH1信息</translation>
    </message>
    <message>
        <source>WLAN information</source>
        <translation>WLAN信息</translation>
    </message>
    <message>
        <source>4G information</source>
        <translation>4G信息</translation>
    </message>
    <message>
        <source>IP list of computer:</source>
        <translation>本机IP列表：</translation>
    </message>
    <message>
        <source>USB printer information</source>
        <translation>USB打印机信息</translation>
    </message>
    <message>
        <source>USB1 Port</source>
        <translation>USB1端口</translation>
    </message>
    <message>
        <source>USB2 Port</source>
        <translation>USB2端口</translation>
    </message>
    <message>
        <source>USB3 Port</source>
        <translation>USB3端口</translation>
    </message>
    <message>
        <source>ETH0 Configuration</source>
        <translation>ETH0配置</translation>
    </message>
    <message>
        <source>Save ETH0 parameters</source>
        <translation>保存ETH0参数</translation>
    </message>
    <message>
        <source>ETH1 Configuration</source>
        <translation>ETH1配置</translation>
    </message>
    <message>
        <source>Save ETH1 parameters</source>
        <translation>保存ETH1参数</translation>
    </message>
    <message>
        <source>WIFI Configuration</source>
        <translation>WiFi配置</translation>
    </message>
    <message>
        <source>Select the WIFI name</source>
        <translation>选择WiFi名称</translation>
    </message>
    <message>
        <source>Scan nearby WIFI</source>
        <translation>扫描附近的WiFi</translation>
    </message>
    <message>
        <source>Please enter WIFI password</source>
        <translation>请输入WiFi密码</translation>
    </message>
    <message>
        <source>Restart the WIFI connection</source>
        <translation>重启WiFi连接</translation>
    </message>
    <message>
        <source>How to obtain an IP address</source>
        <translation>IP地址获取方式</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP地址</translation>
    </message>
    <message>
        <source>Check IP status</source>
        <translation>检测IP状态</translation>
    </message>
    <message>
        <source>CMD</source>
        <translation>CMD</translation>
    </message>
    <message>
        <source>Subnet mask</source>
        <translation>子网掩码</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>网关</translation>
    </message>
    <message>
        <source>DNS</source>
        <translation>DNS</translation>
    </message>
    <message>
        <source>Save WIFI parameters</source>
        <translation>保存WiFi参数</translation>
    </message>
    <message>
        <source>Install the printer</source>
        <translation>安装打印机</translation>
    </message>
    <message>
        <source>Open the printer installation wizard</source>
        <translation>打开打印机安装向导</translation>
    </message>
    <message>
        <source>Connect...</source>
        <translation>连接...</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>高级</translation>
    </message>
    <message>
        <source>Reboot device</source>
        <translation>重启设备</translation>
    </message>
    <message>
        <source>Querying...</source>
        <translation>正在查询...</translation>
    </message>
    <message>
        <source>All boxes...</source>
        <translation>全部打印服务器...</translation>
    </message>
    <message>
        <source>USB0 Port</source>
        <translation>USB0端口</translation>
    </message>
    <message>
        <source>USB connection of a print server</source>
        <translation>打印服务器的 USB 连接</translation>
    </message>
    <message>
        <source>The print server&apos;s address or serial number</source>
        <translation>打印服务器的地址或序列号</translation>
    </message>
    <message>
        <source>How the tool reaches the print server</source>
        <translation>连接打印服务器的方式</translation>
    </message>
    <message>
        <source>Scroll position of the page</source>
        <translation>页面的滚动位置</translation>
    </message>
</context>
<context>
    <name>app::ProgressWindow</name>
    <message>
        <source>Please wait....</source>
        <translation>请稍候...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>正在取消...</translation>
    </message>
</context>
<context>
    <name>discovery::AddressDialog</name>
    <message>
        <source>Connect using IP address</source>
        <translation>使用IP地址连接</translation>
    </message>
    <message>
        <source>Please enter the IP address of <byte value="xd"/>
the print server:</source>
        <translation>请输入打印服务器的<byte value="xd"/>
IP地址：</translation>
    </message>
</context>
<context>
    <name>discovery::ConnectDialog</name>
    <message>
        <source>OK(&amp;O)</source>
        <translation>确定(&amp;O)</translation>
    </message>
    <message>
        <source>Close(&amp;C)</source>
        <translation>关闭(&amp;C)</translation>
    </message>
    <message>
        <source>Please choose a connection method</source>
        <translation>请选择连接方式</translation>
    </message>
    <message>
        <source>The print server is not connect</source>
        <translation>未连接打印服务器</translation>
    </message>
    <message>
        <source>Please connect the power cord of the product to 
this computer and use the computer to 
supply power</source>
        <translation>请将本产品的电源线连接到
此计算机，由计算机
为其供电</translation>
    </message>
    <message>
        <source>Use USB connection</source>
        <translation>使用USB连接</translation>
    </message>
    <message>
        <source>Please select a print server to connect</source>
        <translation>请选择要连接的打印服务器</translation>
    </message>
    <message>
        <source>Support manual input of IP address</source>
        <translation>支持手动输入IP地址</translation>
    </message>
    <message>
        <source>Use network connection</source>
        <translation>使用网络连接</translation>
    </message>
    <message>
        <source>请输入打印服务器的序列号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>远程连接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP address is incorrect</source>
        <translation>IP地址不正确</translation>
    </message>
    <message>
        <source>Printer server connected</source>
        <translation>已连接打印服务器</translation>
    </message>
    <message>
        <source>Please connect the power cord of the product to 
this computer and use the computer to supply power</source>
        <translation>请将本产品的电源线连接到
此计算机，由计算机为其供电</translation>
    </message>
</context>
<context>
    <name>discovery::DiscoveryListener</name>
    <message>
        <source>Could not bind socket. Address and port are already in use.</source>
        <translation>无法绑定套接字。地址和端口已被占用。</translation>
    </message>
</context>
<context>
    <name>fleet::AddressList</name>
    <message>
        <source>one address per line</source>
        <translation>每行只能有一个地址</translation>
    </message>
    <message>
        <source>not an IPv4 address or host name</source>
        <translation>不是IPv4地址或主机名</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>无法读取%1：%2</translation>
    </message>
    <message>
        <source>%1 is too big for a list of addresses (more than %2 bytes)</source>
        <translation>%1作为地址列表过大（超过%2字节）</translation>
    </message>
    <message>
        <source>line %1: &quot;%2&quot;: %3</source>
        <translation>第%1行：“%2”：%3</translation>
    </message>
    <message>
        <source>one serial number per line</source>
        <translation>每行一个序列号</translation>
    </message>
    <message>
        <source>not a serial number</source>
        <translation>不是序列号</translation>
    </message>
</context>
<context>
    <name>fleet::FleetSetting</name>
    <message>
        <source>%1 cannot be sent to many boxes; one of: %2</source>
        <translation>%1不能发送到多台打印服务器；可用的命令：%2</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a number from %3</source>
        <translation>%1：“%2”不是%3范围内的数字</translation>
    </message>
    <message>
        <source>%1 takes %2 number(s) from %3</source>
        <translation>%1需要 %2 个%3范围内的数字</translation>
    </message>
</context>
<context>
    <name>fleet::StatusText</name>
    <message>
        <source>the box refused (code %1)</source>
        <translation>打印服务器拒绝了请求（代码 %1）</translation>
    </message>
    <message>
        <source>the box refused: %1</source>
        <translation>打印服务器拒绝了请求：%1</translation>
    </message>
    <message>
        <source>the box&apos;s status is not readable</source>
        <translation>无法读取打印服务器的状态</translation>
    </message>
    <message>
        <source>the box&apos;s status lacks its name or firmware</source>
        <translation>打印服务器的状态中缺少名称或固件版本</translation>
    </message>
</context>
<context>
    <name>install::DriverPage</name>
    <message>
        <source>Select the printer manufacturer and driver</source>
        <translation>选择打印机制造商和驱动程序</translation>
    </message>
    <message>
        <source>Select the manufacturer of the printer, 
and find the driver of your printer in the list on the right</source>
        <translation>请选择打印机制造商，
然后在右侧列表中找到您的打印机的驱动程序</translation>
    </message>
    <message>
        <source>Reload the driver</source>
        <translation>重新加载驱动程序</translation>
    </message>
    <message>
        <source>Printer manufacturer</source>
        <translation>打印机制造商</translation>
    </message>
    <message>
        <source>Printer Driver List</source>
        <translation>打印机驱动程序列表</translation>
    </message>
    <message>
        <source>Install from disk (*.inf)</source>
        <translation>从磁盘安装(*.inf)</translation>
    </message>
    <message>
        <source>loading...</source>
        <translation>正在加载...</translation>
    </message>
    <message>
        <source>Loading driver list...</source>
        <translation>正在加载驱动程序列表...</translation>
    </message>
    <message>
        <source>printer manufacturer</source>
        <translation>打印机制造商</translation>
    </message>
    <message>
        <source>The driver list could not be read. %1</source>
        <translation>无法读取驱动程序列表。%1</translation>
    </message>
    <message>
        <source>The printer&apos;s model is not known; please pick its driver</source>
        <translation>无法确定打印机型号，请为其选择驱动程序</translation>
    </message>
    <message>
        <source>Install from disk</source>
        <translation>从磁盘安装</translation>
    </message>
    <message>
        <source>Driver info file (*.inf *.ppd)</source>
        <translation>驱动程序信息文件 (*.inf *.ppd)</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>正在加载...</translation>
    </message>
    <message>
        <source>No printer driver was found in %1</source>
        <translation>在%1中未找到打印机驱动程序</translation>
    </message>
</context>
<context>
    <name>install::InstallWizard</name>
    <message>
        <source>The IP address entered is incorrect, please try again</source>
        <translation>输入的IP地址不正确，请重试</translation>
    </message>
    <message>
        <source>Connection failed, please try again</source>
        <translation>连接失败，请重试</translation>
    </message>
    <message>
        <source>Please select the printer to be installed in the printer list</source>
        <translation>请在打印机列表中选择要安装的打印机</translation>
    </message>
    <message>
        <source>Please select the correct printer driver in the driver list</source>
        <translation>请在驱动程序列表中选择正确的打印机驱动程序</translation>
    </message>
    <message>
        <source>
Use it anyway?</source>
        <translation>
仍要使用吗？</translation>
    </message>
    <message>
        <source>The spooler&apos;s ruze3 backend, which finds a box by its serial number, is not installed here (it comes with the ruze3 package)</source>
        <translation>本机未安装打印后台程序的ruze3后端（该后端通过序列号查找打印服务器，随ruze3软件包提供）</translation>
    </message>
    <message>
        <source>Asking the box for its serial number...</source>
        <translation>正在获取打印服务器的序列号...</translation>
    </message>
    <message>
        <source>The queue finds the box %1 by its serial number when DHCP gives it another address</source>
        <translation>当DHCP为打印服务器%1分配了其他地址时，打印队列将通过序列号找到它</translation>
    </message>
    <message>
        <source>The box at %1 did not report its serial number</source>
        <translation>位于%1的打印服务器未报告其序列号</translation>
    </message>
    <message>
        <source>Do you want to install the printer now?</source>
        <translation>是否立即安装打印机？</translation>
    </message>
    <message>
        <source>Please enter the printer name</source>
        <translation>请输入打印机名称</translation>
    </message>
    <message>
        <source>The printer name is the same, please modify it before installing</source>
        <translation>打印机名称重复，请修改后再安装</translation>
    </message>
    <message>
        <source>This printer already has the queue %1 (&quot;%2&quot;). Use that queue instead of making a second one?</source>
        <translation>此打印机已有打印队列%1（“%2”）。是否使用该队列，而不再创建新的队列？</translation>
    </message>
    <message>
        <source>
Make the queue anyway?</source>
        <translation>
仍要创建该打印队列吗？</translation>
    </message>
    <message>
        <source>Installing printer...</source>
        <translation>正在安装打印机...</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>“%1”不是有效的整数值</translation>
    </message>
    <message>
        <source>installing printer...</source>
        <translation>正在安装打印机...</translation>
    </message>
    <message>
        <source>Printing the test page...</source>
        <translation>正在打印测试页...</translation>
    </message>
    <message>
        <source>Select the print server to install</source>
        <translation>选择要安装的打印服务器</translation>
    </message>
    <message>
        <source>Select a printer that needs to be installed in the list on the left,
 and click Next after selecting it</source>
        <translation>请在左侧列表中选择需要安装的打印机，
选好后点击“下一步”</translation>
    </message>
    <message>
        <source>Connect using IP address</source>
        <translation>使用IP地址连接</translation>
    </message>
    <message>
        <source>Printer server</source>
        <translation>打印服务器</translation>
    </message>
    <message>
        <source>Printer name</source>
        <translation>打印机名称</translation>
    </message>
    <message>
        <source>IP address</source>
        <translation>IP地址</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>Printer port information</source>
        <translation>打印机端口信息</translation>
    </message>
    <message>
        <source>Port name:</source>
        <translation>端口名称：</translation>
    </message>
    <message>
        <source>Print server IP address:</source>
        <translation>打印服务器IP地址：</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>端口：</translation>
    </message>
    <message>
        <source>Follow the box when its address changes</source>
        <translation>打印服务器地址变化时自动跟随</translation>
    </message>
    <message>
        <source>Printer Driver Information</source>
        <translation>打印机驱动程序信息</translation>
    </message>
    <message>
        <source>Printer name:</source>
        <translation>打印机名称：</translation>
    </message>
    <message>
        <source>Display the system printer window after the installation is complete</source>
        <translation>安装完成后显示系统打印机窗口</translation>
    </message>
    <message>
        <source>After the installation is complete, open the printer properties</source>
        <translation>安装完成后打开打印机属性</translation>
    </message>
    <message>
        <source>Now to install the printer</source>
        <translation>立即安装打印机</translation>
    </message>
    <message>
        <source>Print test page</source>
        <translation>打印测试页</translation>
    </message>
    <message>
        <source>Printer Setup Wizard</source>
        <translation>打印机安装向导</translation>
    </message>
    <message>
        <source>Close(&amp;C)</source>
        <translation>关闭(&amp;C)</translation>
    </message>
    <message>
        <source>Previous(&amp;P)</source>
        <translation>上一步(&amp;P)</translation>
    </message>
    <message>
        <source>Next(&amp;N)</source>
        <translation>下一步(&amp;N)</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>正在连接...</translation>
    </message>
    <message>
        <source>The box at %1 did not answer</source>
        <translation>位于%1的打印服务器没有应答</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; is installed as the queue %2.</source>
        <translation>打印机“%1”已安装为队列 %2。</translation>
    </message>
    <message>
        <source>The installation was cancelled; no queue was made.</source>
        <translation>安装已取消；未创建打印队列。</translation>
    </message>
    <message>
        <source>Waiting for another printer installation on this computer to finish...</source>
        <translation>正在等待本机上的另一个打印机安装完成...</translation>
    </message>
    <message>
        <source>Follow the box when its address changes (only on Linux)</source>
        <translation>地址变化时跟随打印服务器（仅限 Linux）</translation>
    </message>
    <message>
        <source>Queues that find their box by its serial number are made on Linux only</source>
        <translation>按序列号查找打印服务器的队列只能在 Linux 上创建</translation>
    </message>
</context>
<context>
    <name>settings::AdminWindow</name>
    <message>
        <source>高级设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>基本设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>直接输出到打印机</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>接收完成后输出到打印机(内部)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>接收完成后输出到打印机(TF卡)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关闭</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>开启</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>打印传输模式设置:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>自动心跳维持：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>网口EHT0的MAC地址:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>网口EHT1的MAC地址:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>USB%1端口号：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>USB端口设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>USB打印机端口路径</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>从设备中读取</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关闭(&amp;C)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>获取系统信息失败，请重试。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>获取USB信息失败，请重试。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置成功，重启后生效</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置失败，请重试。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入MAC地址</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The TCP port that serves the printer on USB%1</source>
        <translation>USB%1 上打印机的 TCP 端口</translation>
    </message>
    <message>
        <source>The device path of USB%1 on the box</source>
        <translation>打印服务器上 USB%1 的设备路径</translation>
    </message>
</context>
<context>
    <name>settings::PasswordDialog</name>
    <message>
        <source>管理员认证</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入管理员密码：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确定(&amp;O)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
