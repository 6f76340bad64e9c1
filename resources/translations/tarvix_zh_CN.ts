<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AudioPlayerPage</name>
    <message>
        <source>List</source>
        <comment>tracks menu</comment>
        <translation>选歌</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>上一首</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一首</translation>
    </message>
    <message>
        <source>Loop</source>
        <translation>循环</translation>
    </message>
    <message>
        <source>List</source>
        <comment>loop mode</comment>
        <translation>歌单循环</translation>
    </message>
    <message>
        <source>Single</source>
        <comment>loop mode</comment>
        <translation>单曲循环</translation>
    </message>
</context>
<context>
    <name>ChannelListAddPage</name>
    <message>
        <source>Add PlayList</source>
        <translation>添加直播源</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>input</source>
        <translation>自定义，请输入</translation>
    </message>
    <message>
        <source>Url</source>
        <translation>网络地址</translation>
    </message>
    <message>
        <source>input,m3u/txt</source>
        <translation>请输入,m3u/txt</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Add From File(m3u/txt)</source>
        <translation>导入文件(m3u/txt)</translation>
    </message>
    <message>
        <source>Or</source>
        <translation>或</translation>
    </message>
    <message>
        <source>Name Can No Be Null</source>
        <translation>名称不能为空</translation>
    </message>
    <message>
        <source>Url Can Not Be Null</source>
        <translation>网络地址不能为空</translation>
    </message>
    <message>
        <source>Get Channels Faild</source>
        <translation>获取频道失败</translation>
    </message>
    <message>
        <source>Only Support M3u Or Txt</source>
        <translation>请添加m3u或txt文件</translation>
    </message>
    <message>
        <source>File Size Too Large</source>
        <translation>文件过大</translation>
    </message>
    <message>
        <source>File Content Null</source>
        <translation>文件内容为空</translation>
    </message>
    <message>
        <source>File Content Error</source>
        <translation>文件内容不正确</translation>
    </message>
</context>
<context>
    <name>ChoiceMenu</name>
    <message>
        <source>selected</source>
        <translation>已选中</translation>
    </message>
</context>
<context>
    <name>FileVideoPlayerPage</name>
    <message>
        <source>Play from the beginning</source>
        <translation>从头播放</translation>
    </message>
    <message>
        <source>Play from %1</source>
        <translation>从 %1 播放</translation>
    </message>
    <message>
        <source>This file cannot be played</source>
        <translation>无法播放此文件</translation>
    </message>
</context>
<context>
    <name>MediaSegments</name>
    <message>
        <source>Skip intro</source>
        <translation>跳过片头</translation>
    </message>
    <message>
        <source>Skip recap</source>
        <translation>跳过前情回顾</translation>
    </message>
    <message>
        <source>Skip credits</source>
        <translation>跳过片尾</translation>
    </message>
</context>
<context>
    <name>ServerVideoPlayerPage</name>
    <message>
        <source>This video cannot be played</source>
        <translation>无法播放此视频</translation>
    </message>
</context>
<context>
    <name>FolderBrowserPage</name>
    <message>
        <source>SwitchLine</source>
        <translation>切换源</translation>
    </message>
    <message>
        <source>Install Success</source>
        <translation>安装成功</translation>
    </message>
    <message>
        <source>folder is empty</source>
        <translation>文件夹为空</translation>
    </message>
    <message>
        <source>This folder could not be opened</source>
        <translation>无法打开此文件夹</translation>
    </message>
</context>
<context>
    <name>FailurePanel</name>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Loading failed</source>
        <translation>加载失败</translation>
    </message>
</context>
<context>
    <name>LocalFilesPage</name>
    <message>
        <source>This folder may not be read.</source>
        <translation>没有读取此文件夹的权限。</translation>
    </message>
    <message>
        <source>This folder no longer exists.</source>
        <translation>此文件夹已不存在。</translation>
    </message>
</context>
<context>
    <name>NetworkFilesPage</name>
    <message>
        <source>The server could not be reached.</source>
        <translation>无法连接到服务器。</translation>
    </message>
    <message>
        <source>The server refused the user name or password.</source>
        <translation>服务器拒绝了用户名或密码。</translation>
    </message>
    <message>
        <source>The server&apos;s answer could not be read.</source>
        <translation>无法读取服务器的应答。</translation>
    </message>
    <message>
        <source>The server answered with HTTP status %1.</source>
        <translation>服务器返回了 HTTP 状态 %1。</translation>
    </message>
</context>
<context>
    <name>FolderPickerPage</name>
    <message>
        <source>Select This Folder</source>
        <translation>选择此文件夹</translation>
    </message>
</context>
<context>
    <name>HomePage</name>
    <message>
        <source>TV</source>
        <translation>电视</translation>
    </message>
    <message>
        <source>Movies</source>
        <translation>影院</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>音乐</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Tarvix has released a new version. Download And install now?</source>
        <translation>Tarvix检测到新版本，是否下载并安装？</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>No web browser could be opened. Download the new version from:</source>
        <translation>无法打开网页浏览器。请从以下地址下载新版本：</translation>
    </message>
</context>
<context>
    <name>InstallDialog</name>
    <message>
        <source>Apk detected, Do you want to download And install?</source>
        <translation>检测到安装包，是否下载并安装？</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>下载中，请稍后</translation>
    </message>
    <message>
        <source>Download Complete, Install Now？</source>
        <translation>下载完成，现在安装？</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>安装</translation>
    </message>
    <message>
        <source>Install Success</source>
        <translation>安装成功</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>下载失败</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>The server refused the user name or password.</source>
        <translation>服务器拒绝了用户名或密码。</translation>
    </message>
    <message>
        <source>The server answered with HTTP status %1.</source>
        <translation>服务器返回了 HTTP 状态 %1。</translation>
    </message>
    <message>
        <source>The server stopped sending.</source>
        <translation>服务器停止了发送。</translation>
    </message>
    <message>
        <source>The file could not be saved.</source>
        <translation>无法保存文件。</translation>
    </message>
    <message>
        <source>The server could not be reached.</source>
        <translation>无法连接服务器。</translation>
    </message>
    <message>
        <source>This package cannot be installed on this computer</source>
        <translation>此安装包无法在这台电脑上安装</translation>
    </message>
</context>
<context>
    <name>LibrarySettingPage</name>
    <message>
        <source>Add Media</source>
        <translation>添加媒体源</translation>
    </message>
    <message>
        <source>Movies</source>
        <translation>影院</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>音乐</translation>
    </message>
    <message>
        <source>Local Folder</source>
        <translation>本地文件夹</translation>
    </message>
    <message>
        <source>Error, Folder Not Exist</source>
        <translation>文件夹不存在</translation>
    </message>
</context>
<context>
    <name>MediaServerAddPage</name>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>input</source>
        <comment>hint of the name row</comment>
        <translation>自定义，请输入</translation>
    </message>
    <message>
        <source>Url</source>
        <translation>网络地址</translation>
    </message>
    <message>
        <source>Example：192.168.1.2:8096 Or example.com</source>
        <translation>示例：192.168.1.2:8096 或 example.com</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>用户名</translation>
    </message>
    <message>
        <source>input</source>
        <translation>请输入</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Url Can Not Be Null</source>
        <translation>网络地址不能为空</translation>
    </message>
    <message>
        <source>UserName Can Not Be Null</source>
        <translation>用户名不能为空</translation>
    </message>
    <message>
        <source>Password Can Not Be Null</source>
        <translation>密码不能为空</translation>
    </message>
    <message>
        <source>Quick Connect</source>
        <translation>快速连接</translation>
    </message>
</context>
<context>
    <name>MediaServerApi</name>
    <message>
        <source>The server refused the user name or password</source>
        <translation>服务器拒绝了用户名或密码</translation>
    </message>
    <message>
        <source>Your sign-in to %1 has ended</source>
        <translation>您在 %1 的登录已失效</translation>
    </message>
    <message>
        <source>The server cannot be reached</source>
        <translation>无法连接服务器</translation>
    </message>
    <message>
        <source>The server did not answer in time</source>
        <translation>服务器未能及时响应</translation>
    </message>
    <message>
        <source>The server answered HTTP %1</source>
        <translation>服务器返回 HTTP %1</translation>
    </message>
    <message>
        <source>The server&apos;s reply cannot be read</source>
        <translation>无法读取服务器的回复</translation>
    </message>
</context>
<context>
    <name>MovieHomePage</name>
    <message>
        <source>Favorites</source>
        <translation>收藏</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>最近观看</translation>
    </message>
    <message>
        <source>Next up</source>
        <translation>接下来观看</translation>
    </message>
</context>
<context>
    <name>Menu</name>
    <message>
        <source>Full screen</source>
        <translation>全屏</translation>
    </message>
    <message>
        <source>Guide</source>
        <translation>节目指南</translation>
    </message>
    <message>
        <source>Search channels</source>
        <translation>搜索频道</translation>
    </message>
    <message>
        <source>No channels found</source>
        <translation>没有找到频道</translation>
    </message>
</context>
<context>
    <name>MenuRow</name>
    <message>
        <source>playing</source>
        <translation>正在播放</translation>
    </message>
    <message>
        <source>selected</source>
        <translation>已选中</translation>
    </message>
</context>
<context>
    <name>MyApp</name>
    <message>
        <source>Settings cannot be saved: changes made now are lost when Tarvix closes.</source>
        <translation>设置无法保存：现在所做的更改将在 Tarvix 关闭后丢失。</translation>
    </message>
</context>
<context>
    <name>PhotoSwiper</name>
    <message>
        <source>This photo cannot be shown</source>
        <translation>无法显示此照片</translation>
    </message>
    <message>
        <source>The file is damaged or is not a picture</source>
        <translation>文件已损坏或不是图片</translation>
    </message>
    <message>
        <source>The picture is too large to show</source>
        <translation>图片太大，无法显示</translation>
    </message>
    <message>
        <source>It could not be fetched from the server</source>
        <translation>无法从服务器获取</translation>
    </message>
</context>
<context>
    <name>PlaylistLoader</name>
    <message>
        <source>Network Error</source>
        <translation>网络错误</translation>
    </message>
</context>
<context>
    <name>ProgressSlider</name>
    <message>
        <source>Progress</source>
        <translation>进度</translation>
    </message>
</context>
<context>
    <name>RenamePage</name>
    <message>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Nullable</source>
        <translation>选填</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Name Can No Be Null</source>
        <translation>名称不能为空</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>Ask</source>
        <translation>询问</translation>
    </message>
    <message>
        <source>Automatically</source>
        <translation>自动跳过</translation>
    </message>
    <message>
        <source>Video drawing</source>
        <translation>视频绘制方式</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>软件</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>Automatic (%1)</source>
        <translation>自动（%1）</translation>
    </message>
    <message>
        <source>Video drawing changes when Tarvix starts next</source>
        <translation>视频绘制方式将在下次启动 Tarvix 时生效</translation>
    </message>
    <message>
        <source>Passwords are kept in Tarvix&apos;s own store</source>
        <translation>密码保存在 Tarvix 自己的存储中</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>隐私</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
</context>
<context>
    <name>TitleBar</name>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Unpin from top</source>
        <translation>取消置顶</translation>
    </message>
    <message>
        <source>Keep on top</source>
        <translation>置顶</translation>
    </message>
    <message>
        <source>Minimise</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Leave full screen</source>
        <translation>退出全屏</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>全屏</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>还原</translation>
    </message>
    <message>
        <source>Maximise</source>
        <translation>最大化</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>TvPlayerPage</name>
    <message>
        <source>This programme cannot be played back</source>
        <translation>该节目无法回看</translation>
    </message>
    <message>
        <source>The archive could not be played</source>
        <translation>无法播放回看节目</translation>
    </message>
    <message>
        <source>No channel %1</source>
        <translation>没有频道 %1</translation>
    </message>
    <message>
        <source>Favourites</source>
        <translation>收藏</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>最近观看</translation>
    </message>
    <message>
        <source>Added to Favourites</source>
        <translation>已加入收藏</translation>
    </message>
    <message>
        <source>Removed from Favourites</source>
        <translation>已移出收藏</translation>
    </message>
    <message>
        <source>SwitchLine</source>
        <translation>切换源</translation>
    </message>
    <message>
        <source>Detected that the current live streaming source has been updated, do you want to reload it?</source>
        <translation>检测到当前直播源已更新，是否重新加载？</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
</context>
<context>
    <name>GuideView</name>
    <message>
        <source>Guide</source>
        <translation>节目指南</translation>
    </message>
    <message>
        <source>No information</source>
        <translation>暂无节目信息</translation>
    </message>
    <message>
        <source>Watch live</source>
        <translation>观看直播</translation>
    </message>
    <message>
        <source>Watch from the start</source>
        <translation>从头观看</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>This programme cannot be played back</source>
        <translation>该节目无法回看</translation>
    </message>
</context>
<context>
    <name>ArchiveBar</name>
    <message>
        <source>Live</source>
        <translation>直播</translation>
    </message>
</context>
<context>
    <name>SourceListPage</name>
    <message>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
</context>
<context>
    <name>TvSettingPage</name>
    <message>
        <source>TV</source>
        <translation>电视</translation>
    </message>
    <message>
        <source>Add PlayList</source>
        <translation>添加直播源</translation>
    </message>
    <message>
        <source>Limit 50</source>
        <translation>最多添加50个</translation>
    </message>
    <message>
        <source>Network Error</source>
        <translation>网络错误</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Get Channels Faild</source>
        <translation>获取频道失败</translation>
    </message>
</context>
<context>
    <name>PlayerPage</name>
    <message>
        <source>No sound output could be opened</source>
        <translation>无法打开声音输出</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
</context>
<context>
    <name>TrackEntries</name>
    <message>
        <source>Track %1</source>
        <translation>轨道 %1</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英语</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>Cantonese</source>
        <translation>粤语</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>日语</translation>
    </message>
    <message>
        <source>Korean</source>
        <translation>韩语</translation>
    </message>
    <message>
        <source>French</source>
        <translation>法语</translation>
    </message>
    <message>
        <source>German</source>
        <translation>德语</translation>
    </message>
    <message>
        <source>Spanish</source>
        <translation>西班牙语</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>意大利语</translation>
    </message>
    <message>
        <source>Portuguese</source>
        <translation>葡萄牙语</translation>
    </message>
    <message>
        <source>Russian</source>
        <translation>俄语</translation>
    </message>
    <message>
        <source>Thai</source>
        <translation>泰语</translation>
    </message>
    <message>
        <source>Vietnamese</source>
        <translation>越南语</translation>
    </message>
    <message>
        <source>Arabic</source>
        <translation>阿拉伯语</translation>
    </message>
    <message>
        <source>Hindi</source>
        <translation>印地语</translation>
    </message>
    <message>
        <source>mono</source>
        <translation>单声道</translation>
    </message>
    <message>
        <source>stereo</source>
        <translation>立体声</translation>
    </message>
    <message>
        <source>%1 channels</source>
        <translation>%1 声道</translation>
    </message>
</context>
<context>
    <name>VideoPlayerPage</name>
    <message>
        <source>Full screen</source>
        <translation>全屏</translation>
    </message>
    <message>
        <source>Back 15 seconds</source>
        <translation>后退15秒</translation>
    </message>
    <message>
        <source>Forward 15 seconds</source>
        <translation>前进15秒</translation>
    </message>
    <message>
        <source>Episodes</source>
        <translation>选集</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>清晰度</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>倍速</translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation>字幕</translation>
    </message>
    <message>
        <source>Audios</source>
        <translation>音轨</translation>
    </message>
    <message>
        <source>PassThrough</source>
        <translation>直通</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>Off</source>
        <comment>subtitles</comment>
        <translation>关闭</translation>
    </message>
    <message>
        <source>auto</source>
        <comment>pass-through</comment>
        <translation>自动</translation>
    </message>
</context>
<context>
    <name>WebdavAddPage</name>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Nullable</source>
        <translation>选填</translation>
    </message>
    <message>
        <source>Url</source>
        <translation>网络地址</translation>
    </message>
    <message>
        <source>Example：192.168.1.2:5005 Or example.com/dav</source>
        <translation>示例：192.168.1.2:5005或example.com/dav</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>用户名</translation>
    </message>
    <message>
        <source>input</source>
        <translation>请输入</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Url Can Not Be Null</source>
        <translation>网络地址不能为空</translation>
    </message>
    <message>
        <source>UserName Can Not Be Null</source>
        <translation>用户名不能为空</translation>
    </message>
    <message>
        <source>Password Can Not Be Null</source>
        <translation>密码不能为空</translation>
    </message>
    <message>
        <source>Connect Failed</source>
        <translation>连接失败</translation>
    </message>
    <message>
        <source>Webdav-Server</source>
        <translation>Webdav 服务器</translation>
    </message>
</context>
<context>
    <name>WebdavClient</name>
    <message>
        <source>The server did not answer in time</source>
        <translation>服务器未能及时响应</translation>
    </message>
    <message>
        <source>The server&apos;s reply is too large</source>
        <translation>服务器的回复过大</translation>
    </message>
    <message>
        <source>The server&apos;s certificate is not trusted</source>
        <translation>服务器证书不受信任</translation>
    </message>
    <message>
        <source>The server cannot be reached</source>
        <translation>无法连接服务器</translation>
    </message>
    <message>
        <source>The server&apos;s reply cannot be read</source>
        <translation>无法读取服务器的回复</translation>
    </message>
    <message>
        <source>The server refused the login</source>
        <translation>服务器拒绝了登录</translation>
    </message>
    <message>
        <source>The server sent it elsewhere (HTTP %1); not followed</source>
        <translation>服务器将请求转到别处（HTTP %1），未跟随</translation>
    </message>
    <message>
        <source>The server answered HTTP %1</source>
        <translation>服务器返回 HTTP %1</translation>
    </message>
    <message>
        <source>The server is not a WebDAV server</source>
        <translation>该服务器不是WebDAV服务器</translation>
    </message>
    <message>
        <source>The server&apos;s listing cannot be read</source>
        <translation>无法读取服务器的文件夹列表</translation>
    </message>
</context>
<context>
    <name>WebdavListPage</name>
    <message>
        <source>Add Webdav Server</source>
        <translation>添加WebdavServer</translation>
    </message>
    <message>
        <source>Limit 50</source>
        <translation>最多添加50个</translation>
    </message>
    <message>
        <source>Connect Failed</source>
        <translation>连接失败</translation>
    </message>
    <message>
        <source>Webdav-Server</source>
        <translation>Webdav 服务器</translation>
    </message>
</context>
<context>
    <name>WebdavSelectFolderPage</name>
    <message>
        <source>Select Root</source>
        <translation>选择根目录</translation>
    </message>
    <message>
        <source>Select Folder</source>
        <translation>选择文件夹</translation>
    </message>
</context>
<context>
    <name>MovieGridBase</name>
    <message>
        <source>Nothing here yet</source>
        <translation>暂无内容</translation>
    </message>
</context>
<context>
    <name>MovieHomePage</name>
    <message>
        <source>Favorites</source>
        <translation>收藏</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>最近观看</translation>
    </message>
    <message>
        <source>SwitchLine</source>
        <translation>切换源</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>排序</translation>
    </message>
    <message>
        <source>Sort By Name</source>
        <translation>按名称排序</translation>
    </message>
    <message>
        <source>Sort By Latest Add Date</source>
        <translation>按最新添加日期排序</translation>
    </message>
    <message>
        <source>Sort By Latest Release Date</source>
        <translation>按最新发行日期排序</translation>
    </message>
</context>
<context>
    <name>StartDialog</name>
    <message>
        <source>Play from the beginning</source>
        <translation>从头播放</translation>
    </message>
    <message>
        <source>Play From %1</source>
        <translation>从 %1 播放</translation>
    </message>
</context>
<context>
    <name>ServerDetailPage</name>
    <message>
        <source>Favorites</source>
        <translation>收藏</translation>
    </message>
    <message>
        <source>Favorites, marked</source>
        <translation>收藏，已收藏</translation>
    </message>
    <message>
        <source>Mark as watched</source>
        <translation>标记为已看过</translation>
    </message>
    <message>
        <source>Mark as unwatched</source>
        <translation>标记为未看过</translation>
    </message>
    <message>
        <source>Not marked: %1</source>
        <translation>未能标记：%1</translation>
    </message>
</context>
<context>
    <name>CastView</name>
    <message>
        <source>Actors</source>
        <translation>演员</translation>
    </message>
</context>
<context>
    <name>MovieDetailPage</name>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Release</source>
        <translation>上映</translation>
    </message>
    <message>
        <source>Area</source>
        <translation>地区</translation>
    </message>
    <message>
        <source>Genres</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Director</source>
        <translation>导演</translation>
    </message>
    <message>
        <source>Main Actors</source>
        <translation>主演</translation>
    </message>
    <message>
        <source>Intro</source>
        <translation>剧情</translation>
    </message>
</context>
<context>
    <name>SeriesDetailPage</name>
    <message>
        <source>Release</source>
        <translation>上映</translation>
    </message>
    <message>
        <source>Genres</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Main Actors</source>
        <translation>主演</translation>
    </message>
    <message>
        <source>Intro</source>
        <translation>剧情</translation>
    </message>
    <message>
        <source>selected</source>
        <translation>已选</translation>
    </message>
    <message>
        <source>%1, watched</source>
        <translation>%1，已看过</translation>
    </message>
</context>
<context>
    <name>MovieSearchPage</name>
    <message>
        <source>Input Keywords</source>
        <translation>请输入关键词</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清空</translation>
    </message>
    <message>
        <source>Result：Null</source>
        <translation>搜索结果：无</translation>
    </message>
</context>
<context>
    <name>MovieCard</name>
    <message>
        <source>%1, watched</source>
        <translation>%1，已看过</translation>
    </message>
    <message>
        <source>%1, %2 unwatched</source>
        <translation>%1，%2 集未看</translation>
    </message>
</context>
<context>
    <name>NextUpCard</name>
    <message>
        <source>Next episode in %1 s</source>
        <translation>%1 秒后播放下一集</translation>
    </message>
</context>
<context>
    <name>QuickConnectDialog</name>
    <message>
        <source>Quick Connect</source>
        <translation>快速连接</translation>
    </message>
    <message>
        <source>On a phone or computer already signed in to this server, open Quick Connect and enter this code.</source>
        <translation>在已登录此服务器的手机或电脑上打开“快速连接”，输入这个代码。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>New code</source>
        <translation>新代码</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Asking the server for a code…</source>
        <translation>正在向服务器获取代码…</translation>
    </message>
    <message>
        <source>Approved, signing in…</source>
        <translation>已批准，正在登录…</translation>
    </message>
</context>
<context>
    <name>QuickConnectFlow</name>
    <message>
        <source>The code has expired</source>
        <translation>代码已过期</translation>
    </message>
</context>
</TS>
