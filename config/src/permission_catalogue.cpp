/*
 * Builds the framework components' permission catalogue from one compiled-in table, and the
 * application's capability that refers into it. Each Component lists its commands in snake case
 * and its default set. permissionCatalogue turns every command into an "allow-" entry that allows
 * only that command and a "deny-" entry that denies only it, with underscores in the identifier
 * written as dashes. It stores each default set under the identifier "default". The "core"
 * component has no commands, only a default set naming other components' default sets, and
 * applicationCapability resolves only while the keys and identifiers it names stay in this table.
 */
#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

#include "config/command_permissions.hpp"

namespace vevuru::config {

namespace {

using Names = std::initializer_list<std::string_view>;

// A component as the catalogue holds it: its commands, and its default set in stored order.
struct Component {
  // The catalogue key, which is also the prefix that capability references use, as in
  // "process:allow-restart" or "updater:default".
  std::string_view key;
  // Snake-case names, each giving two catalogue entries: the twelve components hold 169 commands,
  // so 338 entries, as the tests count.
  Names commands;
  // Copied as written and in this order. For every component but "core" each member names one of
  // the component's own allow entries.
  Names defaultSet;
};

// clang-format off
const std::array kComponents{
  Component{"core", {}, {
    "core:path:default", "core:event:default", "core:window:default", "core:webview:default",
    "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
    "core:tray:default"}},
  Component{"core:app", {
    "app_hide", "app_show", "bundle_type", "default_window_icon", "fetch_data_store_identifiers",
    "identifier", "name", "register_listener", "remove_data_store", "remove_listener",
    "set_app_theme", "set_dock_visibility", "supports_multiple_windows", "ui_platform_version",
    "version"}, {
    "allow-version", "allow-name", "allow-ui-platform-version", "allow-identifier",
    "allow-bundle-type", "allow-register-listener", "allow-remove-listener",
    "allow-supports-multiple-windows"}},
  Component{"core:event", {"emit", "emit_to", "listen", "unlisten"}, {
    "allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}},
  Component{"core:image", {"from_bytes", "from_path", "new", "rgba", "size"}, {
    "allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"}},
  Component{"core:menu", {
    "append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
    "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
    "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
    "set_checked", "set_enabled", "set_icon", "set_text", "text"}, {
    "allow-new", "allow-append", "allow-prepend", "allow-insert", "allow-remove",
    "allow-remove-at", "allow-items", "allow-get", "allow-popup", "allow-create-default",
    "allow-set-as-app-menu", "allow-set-as-window-menu", "allow-text", "allow-set-text",
    "allow-is-enabled", "allow-set-enabled", "allow-set-accelerator",
    "allow-set-as-windows-menu-for-nsapp", "allow-set-as-help-menu-for-nsapp", "allow-is-checked",
    "allow-set-checked", "allow-set-icon"}},
  Component{"core:path", {
    "basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
    "resolve_directory"}, {
    "allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join", "allow-dirname",
    "allow-extname", "allow-basename", "allow-is-absolute"}},
  Component{"core:resources", {"close"}, {"allow-close"}},
  Component{"core:tray", {
    "get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
    "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
    "set_title", "set_tooltip", "set_visible"}, {
    "allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon", "allow-set-menu",
    "allow-set-tooltip", "allow-set-title", "allow-set-visible", "allow-set-temp-dir-path",
    "allow-set-icon-as-template", "allow-set-icon-with-as-template",
    "allow-set-show-menu-on-left-click"}},
  Component{"core:webview", {
    "clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
    "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize",
    "set_webview_background_color", "set_webview_focus", "set_webview_position",
    "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide", "webview_position",
    "webview_show", "webview_size"}, {
    "allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
    "allow-internal-toggle-devtools"}},
  Component{"core:window", {
    "activity_name", "available_monitors", "center", "close", "create", "current_monitor",
    "cursor_position", "destroy", "get_all_windows", "hide", "inner_position", "inner_size",
    "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled",
    "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable",
    "is_minimized", "is_resizable", "is_visible", "maximize", "minimize", "monitor_from_point",
    "outer_position", "outer_size", "primary_monitor", "request_user_attention", "scale_factor",
    "scene_identifier", "set_always_on_bottom", "set_always_on_top", "set_background_color",
    "set_badge_count", "set_badge_label", "set_closable", "set_content_protected",
    "set_cursor_grab", "set_cursor_icon", "set_cursor_position", "set_cursor_visible",
    "set_decorations", "set_effects", "set_enabled", "set_focus", "set_focusable",
    "set_fullscreen", "set_icon", "set_ignore_cursor_events", "set_max_size", "set_maximizable",
    "set_min_size", "set_minimizable", "set_overlay_icon", "set_position", "set_progress_bar",
    "set_resizable", "set_shadow", "set_simple_fullscreen", "set_size", "set_size_constraints",
    "set_skip_taskbar", "set_theme", "set_title", "set_title_bar_style",
    "set_visible_on_all_workspaces", "show", "start_dragging", "start_resize_dragging", "theme",
    "title", "toggle_maximize", "unmaximize", "unminimize"}, {
    "allow-get-all-windows", "allow-scale-factor", "allow-inner-position", "allow-outer-position",
    "allow-inner-size", "allow-outer-size", "allow-is-fullscreen", "allow-is-minimized",
    "allow-is-maximized", "allow-is-focused", "allow-is-decorated", "allow-is-resizable",
    "allow-is-maximizable", "allow-is-minimizable", "allow-is-closable", "allow-is-visible",
    "allow-is-enabled", "allow-title", "allow-current-monitor", "allow-primary-monitor",
    "allow-monitor-from-point", "allow-available-monitors", "allow-cursor-position",
    "allow-theme", "allow-is-always-on-top", "allow-activity-name", "allow-scene-identifier",
    "allow-internal-toggle-maximize"}},
  Component{"process", {"exit", "restart"}, {"allow-exit", "allow-restart"}},
  Component{"updater", {"check", "download", "download_and_install", "install"}, {
    "allow-check", "allow-download", "allow-install", "allow-download-and-install"}},
};
// clang-format on

std::string dashed(std::string_view command) {
  // Works on a copy and replaces every underscore, so "download_and_install" becomes
  // "download-and-install"; other characters are left as they are.
  std::string out(command);
  std::replace(out.begin(), out.end(), '_', '-');
  return out;
}

}  // namespace

platform::PermissionCatalogue permissionCatalogue() {
  platform::PermissionCatalogue catalogue;
  for (const auto& component : kComponents) {
    // The subscript creates the manifest on first use. Each key appears once in kComponents, so
    // each manifest is filled exactly once.
    auto& manifest = catalogue[std::string(component.key)];
    // The identifier is always "default", which is what a reference such as "updater:default"
    // resolves to.
    manifest.defaultSet = {"default", {component.defaultSet.begin(), component.defaultSet.end()}};
    for (const auto command : component.commands) {
      // For "remove_at" this gives "allow-remove-at" and "deny-remove-at"; only the identifier is
      // dashed.
      const std::string allow = "allow-" + dashed(command), deny = "deny-" + dashed(command);
      // The fields are identifier, allowed commands and denied commands, in that order. Allow
      // entries deny nothing, deny entries allow nothing, and both keep the command in snake case.
      manifest.permissions[allow] = {allow, {std::string(command)}, {}};
      manifest.permissions[deny] = {deny, {}, {std::string(command)}};
    }
  }
  return catalogue;
}

// Grants the window "main" 92 core default entries, 4 updater entries and the process restart, 97
// in all. The secrets command is named directly by its full bridge name instead of through a
// catalogue entry, which brings the expansion to the 98 commands the tests expect.
platform::Capability applicationCapability() {
  return {
      .windows = {"main"},
      .permissions = {"core:default", "updater:default", "process:allow-restart"},
      .commands = {"plugin:secrets|refresh_token"},
  };
}

}  // namespace vevuru::config
